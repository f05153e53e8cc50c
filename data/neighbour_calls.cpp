#include "data/neighbour_calls.h"
#include "data/data_hooks.h"

short MAP_InteractiveRedrawFlag = 0;
short MAP_PointSizeRequest = 0;
short MAP_PointSize = 1;
short SEC_MonitorPickMode = 0;


namespace {
void NoSectionEntry(SECTION_GROUP_RECORD*, short, short) {}
void NoGroupExtent(SECTION_GROUP_RECORD*, double*, double*, double*, double*) {}
void NoPickMarks(short) {}
void NoConstruction(SECTION_GROUP_RECORD*) {}
}  // namespace

constexpr DATA_NEIGHBOUR_HOOKS DATA_NullNeighbourHooks = {NoSectionEntry, NoGroupExtent, NoPickMarks, NoConstruction};
DATA_NEIGHBOUR_HOOKS DATA_NeighbourHooks = DATA_NullNeighbourHooks;

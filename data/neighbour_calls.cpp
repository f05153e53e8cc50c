/*
 * Holds the section monitor's pick flag and the hook table, whose default call does nothing.
 */
#include "data/neighbour_calls.h"
#include "data/data_hooks.h"

short SEC_MonitorPickMode = 0;


namespace {
void NoPickMarks(short) {}
}  // namespace

constexpr DATA_NEIGHBOUR_HOOKS DATA_NullNeighbourHooks = {NoPickMarks};
DATA_NEIGHBOUR_HOOKS DATA_NeighbourHooks = DATA_NullNeighbourHooks;

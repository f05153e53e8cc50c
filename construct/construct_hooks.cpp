#include "construct/construct_hooks.h"
#include "construct/cd_data.h"
#include "construct/pick_helpers.h"
#include "construct/sec_draw3d.h"
#include "construct/witness.h"
#include "data/ctrl_data.h"
#include "data/neighbour_calls.h"
#include "data/save_file.h"
#include "view3d/view3d_hooks.h"

namespace {
int ReadWitnessForRestore(WITNESS_GROUP_RECORD* group, const char* file)
{
    return IMP_ReadWitnessPointFile(file, group);
}
}  // namespace

void CONSTRUCT_InstallHooks()
{
    // Data model: the construction data of a group, the alignments of the section layers in
    // the plan drawing and its extent, and the pick marks.
    CTRL_FreeConstructionHook = CD_FreeGroup;
    DATA_Neighbours.drawSectionEntry = ALIGN_DrawSectionEntry;
    DATA_Neighbours.widenGroupExtent = ALIGN_WidenGroupExtent;
    DATA_Neighbours.clearPickMarks = MEAS_ClearPickMarks;
    // Save file: control data and witness points are read again from their files.
    SAVE_Loaders.loadControlData = ALIGN_LoadControlDataForRestore;
    SAVE_Loaders.readWitnessFile = ReadWitnessForRestore;
    // 3D view: the section lines in every frame.
    GL3D_AddExtraDrawHook(SEC_Draw3DHook);
}

#include "construct/construct_hooks.h"
#include "construct/cd_data.h"
#include "construct/pick_helpers.h"
#include "construct/sec_draw3d.h"
#include "construct/witness.h"
#include "data/data_hooks.h"
#include "view3d/view3d_hooks.h"

namespace {
int ReadWitnessForRestore(WITNESS_GROUP_RECORD* group, const char* file)
{
    return IMP_ReadWitnessPointFile(file, group);
}
}  // namespace

void CONSTRUCT_InstallHooks()
{
    // Data model: the pick marks.
    DATA_NeighbourHooks.clearPickMarks = MEAS_ClearPickMarks;
    // Save file: control data and witness points are read again from their files.
    SAVE_LoaderHooks.loadControlData = ALIGN_LoadControlDataForRestore;
    SAVE_LoaderHooks.readWitnessFile = ReadWitnessForRestore;
    // 3D view: the section lines in every frame.
    GL3D_AddExtraDrawHook(SEC_Draw3DHook);
}

/*
 * Replaces the data model's view-opening hook with a counter nothing here resets.
 */
#include "view3d_double.h"
#include "data/data_hooks.h"

int GL3D_OpenCount = 0;

namespace {
void CountOpen(REGISTERED_DATA_CLASS*) { ++GL3D_OpenCount; }
}  // namespace

void GL3D_CountOpenings() { DATA_View3DHooks.openView = CountOpen; }

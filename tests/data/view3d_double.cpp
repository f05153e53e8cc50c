#include "view3d_double.h"
#include "data/data_view3d.h"

int GL3D_OpenCount = 0;

namespace {
void CountOpen(REGISTERED_DATA_CLASS*) { ++GL3D_OpenCount; }
const bool installed = (DATA_View3D.openView = CountOpen, true);
}  // namespace

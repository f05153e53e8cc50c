// Until the KEP library and the control-data records exist there are no such objects to delete.
#include "data/neighbour_calls.h"

void KEP_DeleteSurfaceObject(KEP_LIB_SUB_CLASS*) {}
void CTRL_DeleteSectionGroup(SECTION_GROUP_RECORD*) {}

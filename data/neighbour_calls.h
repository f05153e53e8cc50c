// Operations on objects of other areas that the data object releases: a surface object of the
// KEP library and a management-section group. neighbour_standin.cpp stands in for them until
// those areas are linked in.
#pragma once

class KEP_LIB_SUB_CLASS;
struct SECTION_GROUP_RECORD;

// The surface object's virtual deleting destructor.
void KEP_DeleteSurfaceObject(KEP_LIB_SUB_CLASS* object);
// Destroys and frees a management-section group.
void CTRL_DeleteSectionGroup(SECTION_GROUP_RECORD* group);

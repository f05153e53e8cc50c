// Test double of the 3D view for the data model's tests: counts the openings the data model
// asks for (the data model's tests link no 3D view).
#pragma once

extern int GL3D_OpenCount;
// Puts the counting double into DATA_View3DHooks.openView.
void GL3D_CountOpenings();

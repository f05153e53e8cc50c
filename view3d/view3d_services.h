// What the shell calls of the 3D view.
#pragma once

class REGISTERED_DATA_CLASS;

// Opens the 3D view of the registered data, or closes it when it is open (command 56100).
void GL3D_OpenView(REGISTERED_DATA_CLASS* data);

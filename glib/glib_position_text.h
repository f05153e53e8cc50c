#pragma once

// Reads the last typed input as "X,Y" ("@" or "*" first: swapped) or as latitude and longitude
// ("BL/" D.MMSS, "BLD/" degrees). 0 on success, 1 on an input error (a box was shown).
int SYS_ParsePositionText(double* x, double* y);

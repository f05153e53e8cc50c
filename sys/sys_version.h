#pragma once
#include "mfc/afx.h"

// The "ProductVersion" text of the program file's version resource, or an empty string.
CString APP_GetProductVersion();

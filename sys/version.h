/* Product version of the program file (used by the version resource and the tests). */
#pragma once
#define KOVA_VERSION_BINARY 1,0,0,0
#define KOVA_VERSION_TEXT "1.0.0"

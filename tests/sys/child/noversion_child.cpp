// A program file without a version resource: exits 0 when the version text is empty.
#include "sys/sys_version.h"

int main() { return APP_GetProductVersion().IsEmpty() ? 0 : 1; }

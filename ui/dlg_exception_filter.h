// The program's exception filter (the exception reporter), as the dialog procedure's guard uses it.
#pragma once
#include "sys/diag_report.h"

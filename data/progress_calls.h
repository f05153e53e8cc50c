// The progress window calls that the readers make.
#pragma once
#include "ui/progress.h"

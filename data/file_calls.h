// Folder utilities of the file layer that the readers use: listing a folder by extension and
// the line-end probe.
#pragma once
#include "app/s_folder.h"

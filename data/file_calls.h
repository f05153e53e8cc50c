// Folder utilities of the file layer that the readers use: listing a folder by extension and
// the line-end probe.
#pragma once
#include "sys/s_folder.h"

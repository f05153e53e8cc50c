// Scratch folders and files of the witness-point tests.
#pragma once
#include "support/scratch_files.h"

// A folder of its own under the temporary folder, with a Shift-JIS name whose second byte is
// 0x5C ("表"), removed with everything in it.
struct Scratch : ScratchFolder {
    Scratch() : ScratchFolder("立会点表") {}
};

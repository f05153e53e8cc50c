// The layer's error for an argument outside its range.
#include "afx.h"

[[noreturn]] void AfxThrowInvalidArgException() { throw new CInvalidArgException; }

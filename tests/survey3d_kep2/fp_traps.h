// Runs code with zero divide, overflow and invalid operation trapping, as on the GUI thread.
#pragma once
#include <float.h>

template <class F>
void WithTraps(F&& f)
{
    _clearfp();
    const unsigned saved = _controlfp(0, 0);
    _controlfp(_EM_INEXACT | _EM_UNDERFLOW | _EM_DENORMAL, _MCW_EM);
    f();
    _controlfp(saved, _MCW_EM);
    _clearfp();
}

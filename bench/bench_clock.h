// What the benchmark programs share: a wall clock in seconds and a small repeatable random source.
#pragma once
#include <windows.h>

namespace bench {

inline double Seconds()
{
    static LARGE_INTEGER freq = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return (double)t.QuadPart / freq.QuadPart;
}

// xorshift64: the same sequence on every run, so that rounds and builds measure the same data.
struct XorShift {
    unsigned long long s = 88172645463325252ULL;
    // Uniform in [0, 1).
    double Next()
    {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return (double)(s >> 11) / 9007199254740992.0;
    }
};

}  // namespace bench

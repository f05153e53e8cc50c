// Throughput of the file layer: writing and reading a 512 MiB versioned file in items of
// 24 bytes (a point) and in one transfer, compared with the platform calls alone.
#include <windows.h>
#include <cstdio>
#include <vector>
#include "sys/s_file.h"
#include "app/app_shell.h"

namespace {
// The ticks are subtracted as 64-bit integers before the conversion to double, so a large counter
// value costs no precision. With f at 10,000,000, a difference of 5,000,000 ticks gives 0.5 s.
double Seconds(LARGE_INTEGER a, LARGE_INTEGER b, LARGE_INTEGER f) { return double(b.QuadPart - a.QuadPart) / f.QuadPart; }

// Runs f once, so the opening and closing inside each lambda count towards its time.
template <class F>
double Time(F f)
{
    LARGE_INTEGER freq, a, b;
    QueryPerformanceFrequency(&freq);
    QueryPerformanceCounter(&a);
    f();
    QueryPerformanceCounter(&b);
    return Seconds(a, b, freq);
}
}  // namespace

int main()
{
    // The layers start as in the program: every hook table installed.
    APP_InstallAllHooks();
    char folder[MAX_PATH];
    GetTempPathA(sizeof folder, folder);
    char path[MAX_PATH];
    // GetTempPathA ends its result with a backslash, so the format needs no separator; the process
    // id keeps simultaneous runs off each other's file.
    snprintf(path, sizeof path, "%sbench_file_%lu.dat", folder, GetCurrentProcessId());
    const size_t kBytes = 512u << 20;
    std::vector<char> data(kBytes, 'k');
    const double mib = kBytes / 1048576.0;

    double t = Time([&] {
        FILE_RECORD* r = FILE_OpenVersioned(path, "wb", 1);
        FILE_Write(data.data(), kBytes, 1, r);
        FILE_CloseVersioned(r);
    });
    printf("file layer: write %.0f MiB in one call       %8.1f MiB/s\n", mib, mib / t);
    t = Time([&] {
        FILE_RECORD* r = FILE_OpenVersioned(path, "rb", 1);
        FILE_Read(data.data(), kBytes, 1, r);
        FILE_CloseVersioned(r);
    });
    printf("file layer: read  %.0f MiB in one call       %8.1f MiB/s\n", mib, mib / t);
    const size_t kItems = 4000000;
    t = Time([&] {
        FILE_RECORD* r = FILE_OpenVersioned(path, "wb", 1);
        // Source offsets repeat after 1000 items: the last starts at 999 * 24 = 23,976, so only
        // the first 24,000 bytes of the buffer are read.
        for (size_t i = 0; i < kItems; ++i)
            FILE_Write(data.data() + (i % 1000) * 24, 24, 1, r);
        FILE_CloseVersioned(r);
    });
    printf("file layer: write %zu items of 24 bytes   %8.0f items/s\n", kItems, kItems / t);
    t = Time([&] {
        // Share mode 0 needs every earlier handle to the file closed; CREATE_ALWAYS then empties
        // it before the write.
        HANDLE h = CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_FLAG_SEQUENTIAL_SCAN, NULL);
        DWORD done = 0;
        WriteFile(h, data.data(), (DWORD)kBytes, &done, NULL);
        CloseHandle(h);
    });
    printf("platform:   write %.0f MiB in one call       %8.1f MiB/s\n", mib, mib / t);
    DeleteFileA(path);
    return 0;
}

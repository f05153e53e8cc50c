// Import benchmark of the point-cloud readers: writes a 10-million-point LAS 1.4 file of point
// format 7 and a 10-million-line X,Y,Z,I,R,G,B text file, registers each into a layer (reading,
// extent, block division and both colourings) in 3 rounds, on all threads and on 4, alone and
// beside a busy thread per core, and prints points per second and peak memory of each, then the
// best, median and worst rate of each. Each import runs in a process of its own so that its peak
// memory is its own. Targets: LAS at least 35 million points per second, text at least 12 million
// lines per second on a quiet machine; at every load all threads no slower than 4.
#include <omp.h>
#include <windows.h>
#include <psapi.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <algorithm>
#include <string>
#include <vector>

#include "bench/bench_clock.h"
#include "data/point_layer.h"
#include "data/text_file.h"
#include "tests/support/las_builder.h"
#include "app/app_shell.h"

namespace {

const long kPoints = 10000000;

std::string TempPath(const char* name)
{
    char dir[MAX_PATH];
    GetTempPathA(MAX_PATH, dir);
    return std::string(dir) + name;
}

double Now()
{
    LARGE_INTEGER f, t;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t);
    return (double)t.QuadPart / (double)f.QuadPart;
}

unsigned int g_seed = 1;
unsigned int Next()
{
    g_seed = g_seed * 1103515245u + 12345u;
    return g_seed >> 1;
}

void WriteLas(const std::string& path)
{
    FILE* f = fopen(path.c_str(), "wb");
    LAS_HEADER header;
    header.minor = 4;
    header.format = 7;
    header.extendedCount = kPoints;
    header.scale[0] = header.scale[1] = header.scale[2] = 0.001;
    header.offset[0] = 10000.0, header.offset[1] = -20000.0;
    const std::string h = LAS_HeaderBytes(header);
    fwrite(h.data(), 1, h.size(), f);
    std::vector<unsigned char> rec(36 * 100000);
    for (long done = 0; done < kPoints; done += 100000) {
        for (int i = 0; i < 100000; ++i) {
            unsigned char* r = &rec[36 * i];
            int x = Next() % 500000, y = Next() % 300000, z = Next() % 20000;
            memcpy(r, &x, 4), memcpy(r + 4, &y, 4), memcpy(r + 8, &z, 4);
            unsigned short in = Next() & 0xFFFF;
            memcpy(r + 12, &in, 2);
            memset(r + 14, 0, 16);
            unsigned short c[3] = {(unsigned short)Next(), (unsigned short)Next(), (unsigned short)Next()};
            memcpy(r + 30, c, 6);
        }
        fwrite(rec.data(), 1, rec.size(), f);
    }
    fclose(f);
}

void WriteText(const std::string& path)
{
    FILE* f = fopen(path.c_str(), "wb");
    std::string chunk;
    char line[128];
    for (long i = 0; i < kPoints; ++i) {
        int n = snprintf(line, sizeof line, "%u.%03u,%u.%03u,%u.%03u,%d,%u,%u,%u\r\n", 10000 + Next() % 500,
                         Next() % 1000, 20000 + Next() % 300, Next() % 1000, 20 + Next() % 20, Next() % 1000,
                         (int)(Next() % 4096) - 2048, Next() % 256, Next() % 256, Next() % 256);
        chunk.append(line, n);
        if (chunk.size() > (8u << 20)) {
            fwrite(chunk.data(), 1, chunk.size(), f);
            chunk.clear();
        }
    }
    fwrite(chunk.data(), 1, chunk.size(), f);
    fclose(f);
}

int RunImport(const char* what, int threads, const char* label)
{
    if (threads > 0)
        omp_set_num_threads(threads);
    bool las = strcmp(what, "las") == 0;
    std::string path = TempPath(las ? "kova_bench_points.las" : "kova_bench_points.txt");
    POINT_LAYER_RECORD layer;
    IMPORT_REQUEST q;
    q.kind = las ? IMP_KIND_LAS : IMP_KIND_TEXT;
    q.format = "X,Y,Z,I,R,G,B";
    q.filePath = path.c_str();
    double t0 = Now();
    IMP_CopyRequest(&layer.request, &q);
    long n = IMP_ReadFilesByKind(&layer);
    double tr = Now();
    if (n > 0)
        IMP_FinishRegistration(&layer);
    double t1 = Now();
    double own = (double)layer.P_array.GetSize() * (24 + 3 + 3 + 3 + 2 + 4);  // arrays and block indices
    printf("%-4s import, %s, %d threads: %ld points in %.2f s = %.1f million points/s (reading %.2f s = %.1f "
           "million/s, blocks and colours %.2f s)\n",
           las ? "LAS" : "text", label, omp_get_max_threads(), n, t1 - t0, n / (t1 - t0) / 1e6, tr - t0,
           n / (tr - t0) / 1e6, t1 - tr);
    printf("     peak memory %.0f MB (layer arrays %.0f MB + two read buffers %.0f MB = %.0f MB)\n",
           bench::PeakResidentBytes() / 1048576.0, own / 1048576.0, 2.0 * TEXT_FILE_BUFFER_BYTES / 1048576.0,
           (own + 2.0 * TEXT_FILE_BUFFER_BYTES) / 1048576.0);
    fflush(stdout);
    // The whole time for the parent's summary of the rounds.
    if (FILE* f = fopen(TempPath("kova_bench_times.txt").c_str(), "a")) {
        fprintf(f, "%s-%d-%s %.6f\n", what, threads, label, t1 - t0);
        fclose(f);
    }
    return n == kPoints ? 0 : 1;
}

// Best and median rate of the rounds of one kind, read back from the children's times.
void PrintSummary(const char* what, const char* label, int threads, const char* load, double target)
{
    char key[64];
    snprintf(key, sizeof key, "%s-%d-%s", what, threads, load);
    std::vector<double> t;
    if (FILE* f = fopen(TempPath("kova_bench_times.txt").c_str(), "r")) {
        char kind[64];
        double v;
        while (fscanf(f, "%63s %lf", kind, &v) == 2)
            if (strcmp(kind, key) == 0)
                t.push_back(v);
        fclose(f);
    }
    if (t.empty())
        return;
    std::sort(t.begin(), t.end());
    double median = t.size() % 2 ? t[t.size() / 2] : 0.5 * (t[t.size() / 2 - 1] + t[t.size() / 2]);
    char who[32];
    if (threads > 0)
        snprintf(who, sizeof who, "%d threads", threads);
    else
        snprintf(who, sizeof who, "all threads");
    printf("%-4s import, %-11s %-6s over %d rounds: best %.1f, median %.1f, worst %.1f million points/s", label, who,
           load, (int)t.size(), kPoints / t.front() / 1e6, kPoints / median / 1e6, kPoints / t.back() / 1e6);
    if (target > 0)
        printf(" (target %.0f)", target);
    printf("\n");
}

int RunChild(const char* self, const char* what, int threads, const char* label)
{
    std::string cmd = std::string("\"") + self + "\" " + what + " " + std::to_string(threads) + " " + label;
    STARTUPINFOA si;
    memset(&si, 0, sizeof si);
    si.cb = sizeof si;
    PROCESS_INFORMATION pi;
    std::vector<char> line(cmd.begin(), cmd.end());
    line.push_back(0);
    if (!CreateProcessA(NULL, line.data(), NULL, NULL, TRUE, 0, NULL, NULL, &si, &pi))
        return 1;
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD rc = 1;
    GetExitCodeProcess(pi.hProcess, &rc);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return (int)rc;
}

// A load of one busy thread per core beside an import, as on a machine where other work runs.
struct BusyLoad {
    volatile LONG stop = 0;
    std::vector<HANDLE> threads;
    static DWORD WINAPI Spin(void* p)
    {
        BusyLoad* b = (BusyLoad*)p;
        volatile double x = 1.0;
        while (!b->stop)
            x = x * 1.0000001 + 1e-9;
        return 0;
    }
    void Start(int n)
    {
        stop = 0;
        for (int k = 0; k < n; ++k)
            threads.push_back(CreateThread(NULL, 0, Spin, this, 0, NULL));
    }
    void Stop()
    {
        stop = 1;
        for (HANDLE h : threads) {
            WaitForSingleObject(h, INFINITE);
            CloseHandle(h);
        }
        threads.clear();
    }
};

}  // namespace

int main(int argc, char** argv)
{
    // The layers start as in the program: every hook table installed.
    APP_InstallAllHooks();
    if (argc > 3)
        return RunImport(argv[1], atoi(argv[2]), argv[3]);
    std::string las = TempPath("kova_bench_points.las"), text = TempPath("kova_bench_points.txt");
    double t0 = Now();
    WriteLas(las);
    WriteText(text);
    printf("bench_data: wrote %ld-point LAS 1.4 format 7 and text files in %.1f s; %d threads "
           "(OMP_NUM_THREADS sets them)\n", kPoints, Now() - t0, omp_get_max_threads());
    fflush(stdout);
    // Rounds of each kind, alternating, each in a process of its own: the machine may be shared,
    // and one round says little. Each import runs on all threads and on 4, alone and beside a
    // busy thread per core.
    const int kRounds = 3;
    const int cores = omp_get_num_procs();
    std::string times = TempPath("kova_bench_times.txt");
    DeleteFileA(times.c_str());
    int rc = 0;
    BusyLoad busy;
    for (int i = 0; i < kRounds; ++i)
        for (const char* what : {"las", "text"})
            for (int threads : {0, 4}) {
                rc |= RunChild(argv[0], what, threads, "alone");
                busy.Start(cores);
                rc |= RunChild(argv[0], what, threads, "loaded");
                busy.Stop();
            }
    printf("(%d busy threads beside the loaded imports)\n", cores);
    for (const char* load : {"alone", "loaded"})
        for (int threads : {0, 4}) {
            PrintSummary("las", "LAS", threads, load, threads == 0 && load[0] == 'a' ? 35 : 0);
            PrintSummary("text", "text", threads, load, threads == 0 && load[0] == 'a' ? 12 : 0);
        }
    DeleteFileA(times.c_str());
    DeleteFileA(las.c_str());
    DeleteFileA(text.c_str());
    return rc;
}

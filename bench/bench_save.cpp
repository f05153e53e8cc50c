// Save-file benchmark: a state of 10 million points (colours, intensities, 100 blocks) saved to
// "save_data.rvd" in several rounds, each beside a plain WriteFile of the same bytes, and restored;
// prints the minimum, median and maximum of each. The save's target is at least 90 % of the plain
// write's median (the disk and the page cache set both), the restore's 500 MB/s on a warm cache.
#include <windows.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "data/save_file.h"
#include "app/app_shell.h"

namespace {

const long kPoints = 10000000;

double Now()
{
    LARGE_INTEGER f, t;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t);
    return (double)t.QuadPart / (double)f.QuadPart;
}

void Fill(POINT_LAYER_RECORD* l)
{
    l->P_array.SetSize(kPoints);
    l->fileColours.SetSize(kPoints);
    l->elevationColours.SetSize(kPoints);
    l->intensityColours.SetSize(kPoints);
    l->intensities.SetSize(kPoints);
    DXYZ* p = l->P_array.GetData();
    for (long i = 0; i < kPoints; ++i) {
        p[i].x = (i % 3163) * 0.1;
        p[i].y = (i / 3163) * 0.1;
        p[i].z = 10.0 + (i % 97) * 0.01;
        l->fileColours[i] = {(unsigned char)i, (unsigned char)(i >> 8), 0};
        l->elevationColours[i] = {0, (unsigned char)i, 0};
        l->intensityColours[i] = {0, 0, (unsigned char)i};
        l->intensities[i] = (short)(i % 4096 - 2048);
    }
    BLOCK_DIVISION& d = l->division;
    d.Xd = 10;
    d.Yd = 10;
    d.Zd = 1;
    d.Div_x = d.Div_y = 31.6;
    d.Div_z = 1;
    d.blocks.SetSize(1);
    d.blocks[0].SetSize(10);
    for (int x = 0; x < 10; ++x)
        d.blocks[0][x].SetSize(10);
    const long per = kPoints / 100;
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y) {
            BLOCK_INDEX_LIST& list = d.blocks[0][x][y];
            list.SetSize(per);
            long first = (x * 10 + y) * per;
            for (long i = 0; i < per; ++i)
                list[i] = first + i;
        }
    l->min_x = 0;
    l->max_x = 316.2;
    l->min_y = 0;
    l->max_y = 316.1;
    l->min_z = 10;
    l->max_z = 10.96;
    l->spacing = 0.1;
    l->exist_resio = 1;
}

// Several rounds of one measurement: their minimum, median and maximum.
struct ROUNDS {
    std::vector<double> t;
    double Min() const { return *std::min_element(t.begin(), t.end()); }
    double Max() const { return *std::max_element(t.begin(), t.end()); }
    double Median() const
    {
        std::vector<double> s = t;
        std::sort(s.begin(), s.end());
        size_t n = s.size();
        return n % 2 ? s[n / 2] : 0.5 * (s[n / 2 - 1] + s[n / 2]);
    }
};

std::string ReadWhole(const std::string& path)
{
    std::string bytes;
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return bytes;
    LARGE_INTEGER size;
    GetFileSizeEx(h, &size);
    bytes.resize((size_t)size.QuadPart);
    size_t got = 0;
    while (got < bytes.size()) {
        DWORD n = 0;
        DWORD want = bytes.size() - got > (64u << 20) ? (64u << 20) : (DWORD)(bytes.size() - got);
        if (!ReadFile(h, &bytes[got], want, &n, NULL) || n == 0)
            break;
        got += n;
    }
    CloseHandle(h);
    bytes.resize(got);
    return bytes;
}

// The same bytes written with plain WriteFile calls of 64 MB into a new file.
bool PlainWrite(const std::string& path, const std::string& bytes)
{
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    size_t done = 0;
    bool ok = true;
    while (done < bytes.size() && ok) {
        DWORD n = 0;
        DWORD want = bytes.size() - done > (64u << 20) ? (64u << 20) : (DWORD)(bytes.size() - done);
        ok = WriteFile(h, bytes.data() + done, want, &n, NULL) && n == want;
        done += n;
    }
    return CloseHandle(h) && ok;
}

void PrintRounds(const char* what, const ROUNDS& r, double mb)
{
    printf("  %-14s min %.3f s  median %.3f s  max %.3f s   (%.0f / %.0f / %.0f MB/s)\n", what, r.Min(), r.Median(),
           r.Max(), mb / r.Min(), mb / r.Median(), mb / r.Max());
}

}  // namespace

int main()
{
    // The layers start as in the program: every hook table installed.
    APP_InstallAllHooks();
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    std::string top = std::string(temp) + "kova_bench_save";
    CreateDirectoryA(top.c_str(), NULL);
    CreateDirectoryA((top + "\\site").c_str(), NULL);
    CreateDirectoryA((top + "\\site\\data").c_str(), NULL);
    std::string path = top + "\\site\\data\\save_data.rvd";
    std::string plain = top + "\\site\\data\\plain_write.bin";

    std::unique_ptr<REGISTERED_DATA_CLASS> a(new REGISTERED_DATA_CLASS);
    a->pointLayers.SetSize(1);
    a->pointEntries.SetSize(1);
    a->pointEntries[0].name = "bench";
    Fill(&a->pointLayers[0]);

    // Warm the cache and the file system with a first round; its bytes are the plain write's.
    if (SAVE_WriteFile(a.get(), path.c_str()) != 0) {
        printf("bench_save: save failed\n");
        return 1;
    }
    const std::string bytes = ReadWhole(path);
    PlainWrite(plain, bytes);
    const double mb = bytes.size() / (1024.0 * 1024.0);

    // Rounds of the save and of the plain write alternate, so that both meet the same state of
    // the machine (other programs, the page cache, the disk's write-back).
    const int kRounds = 7;
    ROUNDS save, write, restore;
    bool same = true;
    // The one that goes second meets the first one's pages still being written back: the order
    // changes from round to round.
    for (int i = 0; i < kRounds; ++i) {
        for (int k = 0; k < 2; ++k) {
            bool saving = (k == 0) == (i % 2 == 0);
            double t0 = Now();
            bool ok = saving ? SAVE_WriteFile(a.get(), path.c_str()) == 0 : PlainWrite(plain, bytes);
            double t = Now() - t0;
            if (!ok) {
                printf("bench_save: %s failed\n", saving ? "save" : "plain write");
                return 1;
            }
            (saving ? save : write).t.push_back(t);
        }
    }
    for (int i = 0; i < 3; ++i) {
        std::unique_ptr<REGISTERED_DATA_CLASS> b(new REGISTERED_DATA_CLASS);
        double t0 = Now();
        if (SAVE_ReadFile(b.get(), path.c_str()) != 0) {
            printf("bench_save: restore failed\n");
            return 1;
        }
        restore.t.push_back(Now() - t0);
        same = same && b->pointLayers.GetSize() == 1 && b->pointLayers[0].P_array.GetSize() == kPoints &&
               memcmp(b->pointLayers[0].P_array.GetData(), a->pointLayers[0].P_array.GetData(),
                      kPoints * sizeof(DXYZ)) == 0;
    }

    printf("bench_save: %ld points, file %.1f MB, %d rounds\n", kPoints, mb, kRounds);
    printf("  rounds (save / plain write):");
    for (int i = 0; i < kRounds; ++i)
        printf(" %.3f/%.3f", save.t[(size_t)i], write.t[(size_t)i]);
    printf("\n");
    PrintRounds("save", save, mb);
    PrintRounds("plain write", write, mb);
    printf("  save at %.0f %% of the plain write (medians; target at least 90 %%)\n",
           100.0 * write.Median() / save.Median());
    PrintRounds("restore", restore, mb);
    printf("  restore: %s\n", same ? "same points" : "POINTS DIFFER");
    DeleteFileA(path.c_str());
    DeleteFileA(plain.c_str());
    RemoveDirectoryA((top + "\\site\\data").c_str());
    RemoveDirectoryA((top + "\\site").c_str());
    RemoveDirectoryA(top.c_str());
    return same ? 0 : 1;
}

// Save-file benchmark: a state of 10 million points (colours, intensities, 100 blocks) saved to
// "save_data.rvd" and restored; prints the times, the rates and the file size. The target is at
// least 500 MB/s each way on a warm cache.
#include <windows.h>
#include <stdio.h>
#include <string.h>

#include <memory>
#include <string>

#include "data/save_file.h"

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

}  // namespace

int main()
{
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    std::string top = std::string(temp) + "kova_bench_save";
    CreateDirectoryA(top.c_str(), NULL);
    CreateDirectoryA((top + "\\site").c_str(), NULL);
    CreateDirectoryA((top + "\\site\\data").c_str(), NULL);
    std::string path = top + "\\site\\data\\save_data.rvd";

    std::unique_ptr<REGISTERED_DATA_CLASS> a(new REGISTERED_DATA_CLASS);
    a->pointLayers.SetSize(1);
    a->pointEntries.SetSize(1);
    a->pointEntries[0].name = "bench";
    Fill(&a->pointLayers[0]);

    // Warm the cache and the file system with a first round.
    SAVE_WriteFile(a.get(), path.c_str());
    double t0 = Now();
    if (SAVE_WriteFile(a.get(), path.c_str()) != 0) {
        printf("bench_save: save failed\n");
        return 1;
    }
    double t1 = Now();
    WIN32_FILE_ATTRIBUTE_DATA info;
    GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &info);
    double bytes = (double)(((unsigned long long)info.nFileSizeHigh << 32) | info.nFileSizeLow);

    std::unique_ptr<REGISTERED_DATA_CLASS> b(new REGISTERED_DATA_CLASS);
    double t2 = Now();
    if (SAVE_ReadFile(b.get(), path.c_str()) != 0) {
        printf("bench_save: restore failed\n");
        return 1;
    }
    double t3 = Now();
    bool same = b->pointLayers.GetSize() == 1 && b->pointLayers[0].P_array.GetSize() == kPoints &&
                memcmp(b->pointLayers[0].P_array.GetData(), a->pointLayers[0].P_array.GetData(), kPoints * sizeof(DXYZ)) == 0;

    const double mb = bytes / (1024.0 * 1024.0);
    printf("bench_save: %ld points, file %.1f MB\n", kPoints, mb);
    printf("  save    %.3f s  %.0f MB/s\n", t1 - t0, mb / (t1 - t0));
    printf("  restore %.3f s  %.0f MB/s  %s\n", t3 - t2, mb / (t3 - t2), same ? "same points" : "POINTS DIFFER");
    DeleteFileA(path.c_str());
    RemoveDirectoryA((top + "\\site\\data").c_str());
    RemoveDirectoryA((top + "\\site").c_str());
    RemoveDirectoryA(top.c_str());
    return same ? 0 : 1;
}

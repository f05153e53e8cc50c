// BKF store benchmark: 1 million mixed elements (points, segments, polylines of 10 vertices,
// texts, polygons with holes) added into 100 blocks, flushed with the index, mapped again from
// the files, listed and fetched, then 100,000 in-place replaces through read-write mappings;
// prints the times, the rates, the file sizes and the peak memory.
#include <windows.h>
#include <psapi.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "bench/bench_clock.h"
#include "map2d/bkf_store.h"
#include "map2d/elem_kinds.h"
#include "app/app_shell.h"

namespace {
const int kElements = 1000000;
const int kBlocksPerSide = 10;
const int kReplaces = 100000;
const double kCell = 10.0;
const int kCellsPerBlock = 10;
// 100 m, so the 10 by 10 blocks cover a square of 1 km.
const double kBlock = kCell * kCellsPerBlock;

// Seconds from an arbitrary start, so only the difference of two calls means anything.
double Now()
{
    LARGE_INTEGER f, t;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t);
    return (double)t.QuadPart / (double)f.QuadPart;
}

void Memory(const char* stage)
{
    PROCESS_MEMORY_COUNTERS pmc;
    pmc.cb = sizeof pmc;
    GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc);
    printf("  memory after %-8s: working set %.1f MB, committed %.1f MB, peak resident %.1f MB\n", stage,
           pmc.WorkingSetSize / 1048576.0, pmc.PagefileUsage / 1048576.0, bench::PeakResidentBytes() / 1048576.0);
}

void Report(const char* what, double seconds, double count, const char* unit)
{
    printf("%-34s %8.3f s  %12.0f %s/s\n", what, seconds, count / seconds, unit);
}

unsigned g_seed = 12345;
double Random01()
{
    // The unsigned product wraps at 2^32, and the fixed seed gives the same coordinates in every
    // run. The lowest 8 bits are dropped because they repeat soonest in this kind of generator.
    // The largest result is 16777215 / 16777216, so 1 is never reached.
    g_seed = g_seed * 1103515245u + 12345u;
    return ((g_seed >> 8) & 0xFFFFFF) / 16777216.0;
}

// Deletes the files directly in the folder and then the folder itself. Subfolders are not entered,
// and a folder that does not exist does no harm.
void RemoveFolder(const std::string& folder)
{
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            if (strcmp(fd.cFileName, ".") && strcmp(fd.cFileName, ".."))
                DeleteFileA((folder + "\\" + fd.cFileName).c_str());
        } while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    RemoveDirectoryA(folder.c_str());
}

unsigned long long FolderBytes(const std::string& folder, int* files)
{
    unsigned long long total = 0;
    *files = 0;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
                // Windows gives the size in two 32-bit halves, and the cast must come before the
                // shift or the high half would be lost.
                total += ((unsigned long long)fd.nFileSizeHigh << 32) | fd.nFileSizeLow;
                ++*files;
            }
        } while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    return total;
}
}  // namespace

int main()
{
    // The layers start as in the program: every hook table installed.
    APP_InstallAllHooks();
    char base[MAX_PATH];
    GetTempPathA(sizeof base, base);
    std::string folder = std::string(base) + "kova_bench_bkf";
    // Clears what an earlier run left behind, since the error returns below leave the folder in
    // place and old files would be counted in the sizes.
    RemoveFolder(folder);
    CreateDirectoryA(folder.c_str(), NULL);
    printf("BKF store: %d elements into %d blocks of %dx%d cells of %.0f m\n", kElements,
           kBlocksPerSide * kBlocksPerSide, kCellsPerBlock, kCellsPerBlock, kCell);

    // The five kinds, reused as the record objects of every add.
    ELEM_POINT_CLASS point;
    point.rec.markKind = 4;
    point.rec.markSize = 0.5;
    ELEM_SEGMENT_CLASS segment;
    ELEM_POLYLINE_CLASS line;
    line.rec.count = 10;
    // 80 bytes are the ten doubles that rec.count announces.
    line.rec.xs = static_cast<double*>(GlobalAlloc(GMEM_FIXED, 80));
    line.rec.ys = static_cast<double*>(GlobalAlloc(GMEM_FIXED, 80));
    ELEM_TEXT_CLASS text;
    // The text "T%07d" takes 8 characters and the terminator, so 16 bytes are enough.
    text.rec.text = static_cast<char*>(GlobalAlloc(GMEM_FIXED, 16));
    text.rec.height = 0.5;
    text.rec.alignment = 0x11;
    ELEM_POLYGON_CLASS polygon;

    BKF_STORE store;
    BKF_InitStore(&store, folder.c_str(), kCell, kCell, kCellsPerBlock, kCellsPerBlock);
    BKF_LEVEL level;
    level.name = "level 0";
    store.levels.Add(level);
    store.levelCount = 1;

    double t0 = Now();
    for (int i = 0; i < kElements; ++i) {
        // Element 37 goes to block 37, which is column 7, row 3, and each block gets 10,000
        // elements. Because 100 is a multiple of 5, all elements of one block are of the same
        // kind: block 37 holds only polylines.
        int block = i % 100, column = block % kBlocksPerSide, row = block / kBlocksPerSide;
        // The start lies 1 to 97 m into the 100 m block. That leaves 3 m at the far side, enough
        // for the shapes up to 1 m wide and for the text length of 2.4 m.
        double x = -300000 + column * kBlock + 1 + Random01() * (kBlock - 4);
        double y = -300000 + row * kBlock + 1 + Random01() * (kBlock - 4);
        ELEM_RECORD_CLASS* o;
        switch (i % 5) {
        case 0:
            point.rec.x = x, point.rec.y = y, point.rec.colour = (BYTE)(i % 216);
            o = &point;
            break;
        case 1:
            segment.rec.x1 = x, segment.rec.y1 = y, segment.rec.x2 = x + 0.8, segment.rec.y2 = y + 0.3;
            o = &segment;
            break;
        case 2:
            for (int k = 0; k < 10; ++k) {
                line.rec.xs[k] = x + k * 0.1;
                line.rec.ys[k] = y + (k % 2) * 0.1;
            }
            o = &line;
            break;
        case 3:
            text.rec.x = x, text.rec.y = y;
            snprintf(text.rec.text, 16, "T%07d", i);
            // 0.3 m for each of the 8 characters, 2.4 m in all.
            text.rec.length = 0.3 * strlen(text.rec.text);
            o = &text;
            break;
        default: {
            // The polygon object is reused, so the rings of the previous element must be dropped
            // before new ones are added.
            polygon.rec.ringCount = 0;
            polygon.rec.total = 0;
            polygon.ResetExtra();
            double X[4] = {x, x + 1, x + 1, x}, Y[4] = {y, y, y + 1, y + 1};
            polygon.ELEM_AddRing(X, Y, 4);
            // The second ring is the hole, a square of 0.5 m set 0.25 m inside the outer one.
            double HX[4] = {x + 0.25, x + 0.75, x + 0.75, x + 0.25}, HY[4] = {y + 0.25, y + 0.25, y + 0.75, y + 0.75};
            polygon.ELEM_AddRing(HX, HY, 4);
            o = &polygon;
            break;
        }
        }
        double b[4];
        o->GetOwnExtent(nullptr, nullptr, &b[0], &b[1], &b[2], &b[3]);
        BKF_ELEMENT_REF ref;
        BKF_AddElement(&store, &ref, 0, o, column, row, b[0], b[1], b[2], b[3]);
        // A negative block in the returned reference is the sign that the add failed.
        if (ref.block < 0) {
            printf("add failed at %d\n", i);
            return 1;
        }
    }
    double tAdd = Now() - t0;
    Report("add", tAdd, kElements, "elements");
    Memory("add");

    t0 = Now();
    int written = BKF_FlushBlocks(&store, -1);
    int indexFailed = BKF_WriteIndex(&store);
    double tFlush = Now() - t0;
    int files;
    // Measured after the clock has stopped, so listing the folder does not count as flush time.
    unsigned long long bytes = FolderBytes(folder, &files);
    // All 100 blocks have received elements, so any other count means that a block was not
    // written.
    if (written != 100 || indexFailed) {
        printf("flush failed: %d blocks, index %d\n", written, indexFailed);
        return 1;
    }
    Report("flush (100 blocks and the index)", tFlush, bytes / 1048576.0, "MB");
    printf("  %d files, %.1f MB (%.1f bytes per element)\n", files, bytes / 1048576.0, (double)bytes / kElements);
    Memory("flush");

    t0 = Now();
    // With the working copies gone, the phases below have to read from the files what the adds put
    // there.
    BKF_DiscardBlocks(&store, -1);
    BKF_DestroyStore(&store);
    double tDiscard = Now() - t0;
    printf("%-34s %8.3f s\n", "discard the working copies", tDiscard);

    t0 = Now();
    if (BKF_ReadIndex(&store, folder.c_str()) != 0) {
        printf("index not read\n");
        return 1;
    }
    // Each block is mapped and released on its own, so this phase times the mapping without
    // fetching an element.
    for (int b = 0; b < store.blocks.GetSize(); ++b) {
        if (!BKF_MapBlock(&store, 0, b)) {
            printf("block %d not mapped\n", b);
            return 1;
        }
        BKF_UnmapBlocks(&store, b);
    }
    double tRemap = Now() - t0;
    Report("remap (index, 100 checked mappings)", tRemap, bytes / 1048576.0, "MB");

    CArray<BKF_ELEMENT_REF, const BKF_ELEMENT_REF&> list;
    t0 = Now();
    BKF_ListElements(&store, -1, -1, -1, &list);
    double tList = Now() - t0;
    Report("list all", tList, (double)list.GetSize(), "elements");
    if (list.GetSize() != kElements) {
        printf("listed %d elements\n", (int)list.GetSize());
        return 1;
    }

    // Every listed element fetched from its mapped block.
    ELEM_RECORD_CLASS* objects[ELEM_TYPE_POLYGON + 1] = {};
    objects[0] = new ELEM_POINT_CLASS;
    objects[1] = new ELEM_SEGMENT_CLASS;
    objects[2] = new ELEM_POLYLINE_CLASS;
    objects[8] = new ELEM_TEXT_CLASS;
    objects[10] = new ELEM_POLYGON_CLASS;
    t0 = Now();
    long failed = 0;
    // All blocks are mapped before the loop, because each fetch goes straight through its block's
    // mapping pointer. They are released only after the last fetch.
    for (int b = 0; b < store.blocks.GetSize(); ++b)
        BKF_MapBlock(&store, 0, b);
    for (INT_PTR i = 0; i < list.GetSize(); ++i) {
        const BKF_ELEMENT_REF& r = list[i];
        // A fetch returns nonzero on failure, so a sum of 0 means that every element was read.
        failed += BKF_GetElement(&store.blocks[r.block]->mapping->holder, r.element, objects[r.typeId]);
    }
    for (int b = 0; b < store.blocks.GetSize(); ++b)
        BKF_UnmapBlocks(&store, b);
    double tFetch = Now() - t0;
    Report("fetch all (mapped)", tFetch, (double)list.GetSize(), "elements");
    if (failed) {
        printf("%ld fetches failed\n", failed);
        return 1;
    }
    Memory("fetch");

    // In-place replaces: points recoloured and moved a little inside their cells, block by block
    // under one read-write use each.
    std::vector<std::vector<BKF_ELEMENT_REF>> byBlock(store.blocks.GetSize());
    int chosen = 0;
    // Only points are taken, the first 100,000 in list order out of the 200,000 stored.
    for (INT_PTR i = 0; i < list.GetSize() && chosen < kReplaces; ++i)
        if (list[i].typeId == 0) {
            byBlock[list[i].block].push_back(list[i]);
            ++chosen;
        }
    // Borrowed from the table above, which deletes it at the end.
    auto* work = static_cast<ELEM_POINT_CLASS*>(objects[0]);
    long moved = 0;
    t0 = Now();
    for (int b = 0; b < (int)byBlock.size(); ++b) {
        if (byBlock[b].empty())
            continue;
        BKF_MAPPING* m = BKF_MapBlock(&store, 1, b);
        for (const BKF_ELEMENT_REF& r : byBlock[b]) {
            BKF_GetElement(&m->holder, r.element, work);
            // The colour runs through 0 to 215, and 215 goes back to 0. The coordinates are
            // written back as they were read.
            work->rec.colour = (BYTE)((work->rec.colour + 1) % 216);
            BKF_ELEMENT_REF after;
            BKF_ReplaceElement(&store, &after, b, r.element, work);
            // A replace in place returns the same block and element number; any other answer is
            // counted as moved.
            if (after.block != r.block || after.element != r.element)
                ++moved;
        }
        BKF_UnmapBlocks(&store, b);
    }
    double tReplace = Now() - t0;
    Report("in-place replace", tReplace, chosen, "elements");
    int held = 0;
    for (int b = 0; b < store.blocks.GetSize(); ++b)
        held += store.blocks[b]->useCount == BKF_HELD;
    printf("  %d replaced, %ld moved, %d blocks held in memory afterwards\n", chosen, moved, held);
    Memory("replace");

    // The unused slots are null, and deleting null does nothing.
    for (ELEM_RECORD_CLASS* o : objects)
        delete o;
    // The store goes before the folder, because Windows does not delete a file that is still
    // mapped.
    BKF_DestroyStore(&store);
    RemoveFolder(folder);
    return 0;
}

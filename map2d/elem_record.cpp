// The record-store base class: deep copies, packing and unpacking of pointer data, relocation
// between owned and stored forms, and the drawing tables shared by the element kinds.
#include "map2d/elem_record.h"
#include <cfloat>
#include <cstring>
#include <vector>
#include "glib/device_slots.h"
#include "sys/s_memory.h"
#include "glib/glib.h"
#include "glib/glib_palette_cube.h"

namespace {
// Scratch arrays of the copy operations: 128 entries on the stack, heap beyond.
struct Sizes {
    int32_t local[128];
    std::vector<int32_t> heap;
    int32_t* p;
    explicit Sizes(int n) : p(local)
    {
        if (n > 128) {
            heap.resize(n);
            p = heap.data();
        }
        for (int i = 0; i < (n < 128 ? n : 128); ++i)
            local[i] = 0;
    }
};
struct Pointers {
    BYTE* local[128];
    std::vector<BYTE*> heap;
    BYTE** p;
    explicit Pointers(int n) : p(local)
    {
        if (n > 128) {
            heap.resize(n);
            p = heap.data();
        }
    }
};
}  // namespace

// ---- field access ----

BYTE* ELEM_RECORD_CLASS::Field(BYTE* record, int i) const
{
    BYTE* v;
    memcpy(&v, record + offsets[i], sizeof v);
    return v;
}

const BYTE* ELEM_RECORD_CLASS::Field(const BYTE* record, int i) const
{
    const BYTE* v;
    memcpy(&v, record + offsets[i], sizeof v);
    return v;
}

void ELEM_RECORD_CLASS::SetField(BYTE* record, int i, const void* value) const
{
    memcpy(record + offsets[i], &value, sizeof value);
}

void ELEM_RECORD_CLASS::InitBase(int16_t type, int16_t size, int count, const int* fieldOffsets)
{
    kind = 0;
    notOwner = 0;
    recordSize = size;
    pointerCount = 0;
    offsets = nullptr;
    memset(GetRecord(), 0, size);
    typeId = type;
    if (count > 0) {
        offsets = static_cast<int64_t*>(MEM_Alloc(sizeof(int64_t) * count));
        for (int i = 0; i < count; ++i)
            offsets[i] = fieldOffsets[i];
        pointerCount = (int16_t)count;
    }
}

ELEM_RECORD_CLASS::~ELEM_RECORD_CLASS()
{
    MEM_Free(offsets);
    offsets = nullptr;
}

// ---- base operations ----

void ELEM_RECORD_CLASS::DrawStored(const BKF_HOLDER* holder, const BYTE* stored, int colour, int style)
{
    if (!ELEM_ActiveTransform && pointerCount == 0) {
        Draw(stored, colour, style);
        return;
    }
    BYTE local[1024];
    BYTE* copy = recordSize <= 1024 ? local : static_cast<BYTE*>(MEM_Alloc(recordSize));
    if (ELEM_ActiveTransform) {
        CopyStoredDeep(holder, stored, copy);
        Transform(copy, ELEM_ActiveTransform, 0);
        Draw(copy, colour, style);
        FreePointers(copy);
    } else {
        CopyStored(holder, stored, copy);
        Draw(copy, colour, style);
    }
    if (copy != local)
        MEM_Free(copy);
}

int ELEM_RECORD_CLASS::GetPointerSizes(const BYTE*, int32_t* sizes)
{
    for (int i = 0; sizes && i < pointerCount; ++i)
        sizes[i] = 0;
    return 0;
}

void ELEM_RECORD_CLASS::GetOwnExtent(double* cx, double* cy, double* xmin, double* ymin, double* xmax, double* ymax)
{
    GetExtent(GetRecord(), cx, cy, xmin, ymin, xmax, ymax);
}

int ELEM_RECORD_CLASS::TestCell(const BYTE* record, const ELEM_GRID* grid, int cell, int16_t* mask)
{
    double b[4];
    GetExtent(record, nullptr, nullptr, &b[0], &b[1], &b[2], &b[3]);
    int m = ELEM_TestBoxCell(grid, cell, b[0], b[1], b[2], b[3]);
    if (mask)
        *mask = (int16_t)m;
    return m;
}

int ELEM_RECORD_CLASS::TestOwnCell(const ELEM_GRID* grid, int cell, int16_t* mask)
{
    return TestCell(GetRecord(), grid, cell, mask);
}

void ELEM_RECORD_CLASS::DrawOwn(int colour, int style)
{
    GLIB_ATTR saved;
    GLIB_SaveAttributes(&saved);
    GLIB_SetTextSizeMode(0);
    if (GLIB_Attr.text.height == 0)
        GLIB_SetTextHeight(1);
    Draw(GetRecord(), colour, style);
    GLIB_RestoreAttributes(&saved);
}

void ELEM_RECORD_CLASS::CopyOut(BYTE* destination)
{
    BYTE* own = GetRecord();
    CopyBytes(destination, own);
    if (pointerCount == 0)
        return;
    Sizes s(pointerCount);
    GetPointerSizes(own, s.p);
    for (int i = 0; i < pointerCount; ++i) {
        if (s.p[i] > 0) {
            BYTE* block = static_cast<BYTE*>(MEM_Alloc(s.p[i]));
            memcpy(block, Field(own, i), s.p[i]);
            SetField(destination, i, block);
        } else {
            SetField(destination, i, nullptr);
        }
    }
}

void ELEM_RECORD_CLASS::CopyIn(const BYTE* source)
{
    BYTE* own = GetRecord();
    if (source == own)
        return;
    Pointers kept(pointerCount);
    for (int i = 0; i < pointerCount; ++i)
        kept.p[i] = notOwner ? nullptr : Field(own, i);
    Sizes s(pointerCount);
    if (pointerCount)
        GetPointerSizes(source, s.p);
    CopyBytes(own, source);
    for (int i = 0; i < pointerCount; ++i) {
        if (s.p[i] > 0) {
            BYTE* block = static_cast<BYTE*>(MEM_Reserve(kept.p[i], s.p[i]));
            memcpy(block, Field(source, i), s.p[i]);
            SetField(own, i, block);
        } else {
            // The old block is no longer referenced: give it back.
            MEM_Free(kept.p[i]);
            SetField(own, i, nullptr);
        }
    }
    notOwner = 0;
}

void ELEM_RECORD_CLASS::CopyInStored(const BKF_HOLDER* holder, const BYTE* stored)
{
    BYTE* own = GetRecord();
    Pointers kept(pointerCount);
    for (int i = 0; i < pointerCount; ++i)
        kept.p[i] = notOwner ? nullptr : Field(own, i);
    CopyBytes(own, stored);
    for (int i = 0; i < pointerCount; ++i) {
        BYTE* v = Field(own, i);
        if (v && holder && holder->base)
            SetField(own, i, holder->base + (intptr_t)v);
    }
    Sizes s(pointerCount);
    if (pointerCount)
        GetPointerSizes(own, s.p);
    for (int i = 0; i < pointerCount; ++i) {
        BYTE* from = Field(own, i);
        if (s.p[i] > 0 && from) {
            BYTE* block = static_cast<BYTE*>(MEM_Reserve(kept.p[i], s.p[i]));
            memcpy(block, from, s.p[i]);
            SetField(own, i, block);
        } else {
            MEM_Free(kept.p[i]);
            SetField(own, i, nullptr);
        }
    }
    notOwner = 0;
}

void ELEM_RECORD_CLASS::TransformOwn(const ELEM_TRANSFORM* t) { Transform(GetRecord(), t, 0); }

int ELEM_RECORD_CLASS::PackPointers(BYTE* record, BYTE* out)
{
    if (pointerCount == 0)
        return 0;
    Sizes s(pointerCount);
    GetPointerSizes(record, s.p);
    BYTE* p = out;
    for (int i = 0; i < pointerCount; ++i) {
        int32_t len = s.p[i];
        memcpy(p, &len, 4);
        p += 4;
        if (len >= 1) {
            memcpy(p, Field(record, i), len);
            SetField(record, i, p);
            p += len;
        } else {
            SetField(record, i, nullptr);
        }
    }
    return (int)(p - out);
}

void ELEM_RECORD_CLASS::UnpackPointers(BYTE* record, const BYTE** cursor)
{
    for (int i = 0; i < pointerCount; ++i) {
        int32_t len;
        memcpy(&len, *cursor, 4);
        *cursor += 4;
        if (len <= 0) {
            SetField(record, i, nullptr);
            continue;
        }
        BYTE* block = static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED, len));
        if (!block) {
            MEM_CompactHeaps();
            while (!(block = static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED, len))))
                MEM_ReportAllocFailure(len);
        }
        memcpy(block, *cursor, len);
        SetField(record, i, block);
        *cursor += len;
    }
}

void ELEM_RECORD_CLASS::MakePointersRelative(BYTE* record, const BYTE* base)
{
    for (int i = 0; i < pointerCount; ++i) {
        BYTE* v = Field(record, i);
        if (v)
            SetField(record, i, (BYTE*)(v - base));
    }
}

void ELEM_RECORD_CLASS::ClearRecord(BYTE* record)
{
    for (int i = 0; i < pointerCount; ++i)
        MEM_Free(Field(record, i));
    memset(record, 0, recordSize);
}

void ELEM_RECORD_CLASS::ResetExtra() {}

int ELEM_RECORD_CLASS::CellOfBox(const ELEM_GRID* grid, double xmin, double ymin, double xmax, double ymax)
{
    return ELEM_CellOfBox(grid, xmin, ymin, xmax, ymax);
}

int ELEM_RECORD_CLASS::CellOfOwnExtent(const ELEM_GRID* grid) { return CellOfExtent(GetRecord(), grid); }

int ELEM_RECORD_CLASS::CellOfExtent(const BYTE* record, const ELEM_GRID* grid)
{
    double b[4];
    GetExtent(record, nullptr, nullptr, &b[0], &b[1], &b[2], &b[3]);
    return CellOfBox(grid, b[0], b[1], b[2], b[3]);
}

void ELEM_RECORD_CLASS::FreeOwnPointers()
{
    BYTE* own = GetRecord();
    if (notOwner) {
        for (int i = 0; i < pointerCount; ++i)
            SetField(own, i, nullptr);
        notOwner = 0;
        return;
    }
    FreePointers(own);
}

void ELEM_RECORD_CLASS::FreePointers(BYTE* record)
{
    for (int i = 0; i < pointerCount; ++i) {
        MEM_Free(Field(record, i));
        SetField(record, i, nullptr);
    }
}

void ELEM_RECORD_CLASS::CopyBytes(BYTE* destination, const BYTE* source)
{
    if (destination != source)
        memmove(destination, source, recordSize);
}

void ELEM_RECORD_CLASS::CopyStored(const BKF_HOLDER* holder, const BYTE* stored, BYTE* destination)
{
    CopyBytes(destination, stored);
    if (!holder || !holder->base)
        return;
    for (int i = 0; i < pointerCount; ++i) {
        BYTE* v = Field(destination, i);
        if (v)
            SetField(destination, i, holder->base + (intptr_t)v);
    }
}

void ELEM_RECORD_CLASS::CopyStoredDeep(const BKF_HOLDER* holder, const BYTE* stored, BYTE* destination)
{
    CopyStored(holder, stored, destination);
    if (pointerCount == 0)
        return;
    Sizes s(pointerCount);
    GetPointerSizes(destination, s.p);
    for (int i = 0; i < pointerCount; ++i) {
        const BYTE* from = Field(destination, i);
        if (s.p[i] > 0 && from) {
            BYTE* block = static_cast<BYTE*>(MEM_Alloc(s.p[i]));
            memcpy(block, from, s.p[i]);
            SetField(destination, i, block);
        } else {
            SetField(destination, i, nullptr);
        }
    }
}

int ELEM_RECORD_CLASS::CheckRecord(const BYTE*, const int32_t* lengths)
{
    for (int i = 0; i < pointerCount; ++i)
        if (lengths[i] != 0)
            return 1;
    return 0;
}

// ---- drawing tables ----

int ELEM_PALETTE[216];
BYTE ELEM_ColourToPalette[256];
BYTE ELEM_PaletteToColour[216];
double ELEM_LINE_WIDTHS[16];
ELEM_LINE_STYLE ELEM_LINE_STYLES[32];
ELEM_TRANSFORM* ELEM_ActiveTransform = nullptr;
int ELEM_ColourOverrideOn = 0;
int ELEM_ColourOverride = 0;

namespace {
struct StyleRow {
    int count;
    double dashes[10];
};
const StyleRow kStyles[32] = {
    {0, {}},
    {2, {6, 1.5}},
    {2, {6, 6}},
    {4, {12, 1.5, 0.25, 1.5}},
    {6, {12, 1.5, 0.25, 1.5, 0.25, 1.5}},
    {8, {12, 1.5, 0.25, 1.5, 0.25, 1.5, 0.25, 1.5}},
    {2, {0.25, 1.5}},
    {4, {12, 1.5, 3.5, 1.5}},
    {6, {12, 1.5, 3.5, 1.5, 3.5, 1.5}},
    {4, {6, 1.5, 0.25, 1.5}},
    {6, {6, 1.5, 6, 1.5, 0.25, 1.5}},
    {6, {6, 1.5, 0.25, 1.5, 0.25, 1.5}},
    {8, {6, 1.5, 6, 1.5, 0.25, 1.5, 0.25, 1.5}},
    {8, {6, 1.5, 0.25, 1.5, 0.25, 1.5, 0.25, 1.5}},
    {10, {6, 1.5, 6, 1.5, 0.25, 1.5, 0.25, 1.5, 0.25, 1.5}},
    {0, {}},
    {2, {1, 0.5}},
    {2, {1, 1}},
    {4, {6, 0.95, 0.1, 0.95}},
    {6, {6, 0.95, 0.1, 0.95, 0.1, 0.95}},
    {8, {6, 0.95, 0.1, 0.95, 0.1, 0.95, 0.1, 0.95}},
    {2, {0.1, 1}},
    {4, {6, 0.95, 1.5, 0.95}},
    {6, {6, 0.95, 1.5, 0.95, 1.5, 0.95}},
    {4, {3, 0.95, 0.1, 0.95}},
    {6, {3, 0.95, 3, 0.95, 0.1, 0.95}},
    {6, {3, 0.95, 0.1, 0.95, 0.1, 0.95}},
    {8, {3, 0.95, 3, 0.95, 0.1, 0.95, 0.1, 0.95}},
    {8, {3, 0.95, 0.1, 0.95, 0.1, 1.95, 0.1, 0.95}},
    {10, {3, 0.95, 3, 0.95, 0.1, 0.95, 0.1, 0.95, 0.1, 0.95}},
    {2, {2, 1.5}},
    {2, {0.5, 0.5}},
};
const int kLevels[6] = {0, 111, 153, 191, 225, 255};
}  // namespace

void ELEM_BuildDrawingTables()
{
    for (int i = 0; i < 32; ++i) {
        ELEM_LINE_STYLES[i].count = (BYTE)kStyles[i].count;
        for (int k = 0; k < 10; ++k)
            ELEM_LINE_STYLES[i].dashes[k] = kStyles[i].dashes[k];
    }
    for (int i = 0; i < 216; ++i) {
        int r = kLevels[i / 36], g = kLevels[(i / 6) % 6], b = kLevels[i % 6];
        ELEM_PALETTE[i] = 0x40000000 | (b << 16) | (g << 8) | r;
    }
    memset(ELEM_ColourToPalette, 255, sizeof ELEM_ColourToPalette);
    memset(ELEM_PaletteToColour, 255, sizeof ELEM_PaletteToColour);
    for (int k = 0; k < 16; ++k) {
        COLORREF c = GLIB_PaletteColour[k];
        int entry = GLIB_RgbToPaletteIndex(GetRValue(c), GetGValue(c), GetBValue(c));
        ELEM_ColourToPalette[k] = (BYTE)entry;
        if (ELEM_PaletteToColour[entry] == 255)
            ELEM_PaletteToColour[entry] = (BYTE)k;
    }
    int next = 16;
    for (int i = 0; i < 216 && next < 256; ++i)
        if (ELEM_PaletteToColour[i] == 255) {
            ELEM_PaletteToColour[i] = (BYTE)next;
            ELEM_ColourToPalette[next++] = (BYTE)i;
        }
    static const double kWidths[16] = {0.13, 0.18, 0.25, 0.35, 0.5, 0.7, 1.0, 1.4,
                                       2.0,  DBL_MAX, 3.0, 0.4, 0.2, 0.1, 0.05, 0.01};
    memcpy(ELEM_LINE_WIDTHS, kWidths, sizeof kWidths);
}

int ELEM_ResolveColour(int colour, BYTE paletteIndex)
{
    if (colour != -1)
        return colour;
    if (ELEM_ColourOverrideOn)
        return ELEM_ColourOverride;
    return ELEM_PALETTE[paletteIndex > 215 ? 0 : paletteIndex];
}

double ELEM_WidthOfCode(BYTE code)
{
    if (code > 15)
        return 0;
    double w = ELEM_LINE_WIDTHS[code];
    // The open-ended entry would give a pen no device can draw.
    return w == DBL_MAX ? 0 : w;
}

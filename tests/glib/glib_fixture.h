// A memory-DC device for the graphics library: a 32-bit top-down DIB section bound to a
// device slot, view 0 on it with world = pixels, and a decoder of every replayed command.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include <cstring>
#include <mutex>
#include <vector>
#include "glib/glib.h"
#include "glib/glib_device.h"
#include "glib/glib_flush.h"
#include "glib/glib_segment.h"
#include "support/dib_section.h"

// Records what the library replays and gives tests a bitmap whose pixels they can read straight
// from memory. Open binds the DC to the slot and installs CommandLog::Observe, which splits each
// replayed buffer into Cmd records; Take hands these over and empties the list. The log is static
// and shared by the tests, so Open clears it. Reading pixels or records needs a flush first, which
// Take, Pixel and the counting methods do themselves and Raw does not.
struct Cmd {
    int code;
    int target;
    std::vector<unsigned char> bytes;  // the whole record
    // The fields are packed without padding, for example an int at offset 23, so they are copied
    // out instead of read through a cast pointer.
    int I32(int off) const { int v; memcpy(&v, bytes.data() + off, 4); return v; }
    short I16(int off) const { short v; memcpy(&v, bytes.data() + off, 2); return v; }
    double F64(int off) const { double v; memcpy(&v, bytes.data() + off, 8); return v; }
};

struct CommandLog {
    static std::vector<Cmd>& Commands()
    {
        static std::vector<Cmd> c;
        return c;
    }
    static std::vector<int>& BufferSizes()
    {
        static std::vector<int> s;
        return s;
    }
    static void Observe(const unsigned char* data, int length)
    {
        BufferSizes().push_back(length);
        int off = 0;
        while (off < length) {
            // The size counts the code and target bytes too. It must be above zero and exact, as
            // it is the sole step to the next record.
            int size = GLIB_CommandSize(data + off);
            Cmd c{data[off], data[off + 1], std::vector<unsigned char>(data + off, data + off + size)};
            Commands().push_back(std::move(c));
            off += size;
        }
    }
};

class MemoryDevice : public ::testing::Test {
protected:
    static const int kSlot = 3;
    int width = 101, height = 101;
    HDC dc = NULL;
    HBITMAP bmp = NULL;
    HGDIOBJ oldBmp = NULL;
    // Points into the DIB section's memory, one 0x00RRGGBB value per pixel, top row first; it ends
    // with bmp.
    unsigned* bits = nullptr;

    void SetUp() override { Open(101, 101); }

    void Open(int w, int h)
    {
        width = w;
        height = h;
        GLIB_FlushDrawing();
        HDC screen = GetDC(NULL);
        dc = CreateCompatibleDC(screen);
        ReleaseDC(NULL, screen);
        void* p = nullptr;
        bmp = TEST_CreateDib32(dc, w, h, &p);
        bits = (unsigned*)p;
        oldBmp = SelectObject(dc, bmp);
        memset(bits, 0, (size_t)w * h * 4);
        APP_OpenDcDeviceSlot(kSlot, dc, w, h);
        GLIB_DirectDrawing = true;
        GLIB_BackBuffer = true;
        GLIB_Init();
        GLIB_SetViewWindowNo(0, kSlot);
        // World units = pixels: x → column x, y → row (h − 1) − y.
        double top = (double)(h - 1) / (w - 1);
        // The viewport height is scaled by the width, so that a world unit is one pixel both ways:
        // 101 by 101 gives 1, and 201 by 101 would give 100 / 200 = 0.5.
        GLIB_SetViewport(0, 0, 0, 1, top);
        GLIB_SetWindow(0, 0, 0, w - 1, h - 1);
        GLIB_ApplyViewClip(0);
        // The set-up commands are replayed before the log is cleared and the observer installed,
        // so a test's first Take holds its own commands.
        GLIB_FlushDrawing();
        CommandLog::Commands().clear();
        CommandLog::BufferSizes().clear();
        GLIB_ReplayObserver = &CommandLog::Observe;
    }

    // Pending commands go out while the DC and bitmap still exist; the slot is closed before both
    // are released. The switches are set again for tests that turned them off.
    void TearDown() override
    {
        GLIB_FlushDrawing();
        GLIB_ReplayObserver = nullptr;
        for (short i = 0; i < GLIB_SEGMENT_COUNT; ++i)
            GLIB_DeleteSegment(i);
        APP_CloseDeviceSlot(kSlot, 1);
        SelectObject(dc, oldBmp);
        DeleteObject(bmp);
        DeleteDC(dc);
        GLIB_DirectDrawing = true;
        GLIB_BackBuffer = true;
    }

    // Flushes and gives the commands replayed since the last call.
    std::vector<Cmd> Take()
    {
        GLIB_FlushDrawing();
        std::vector<Cmd> out;
        out.swap(CommandLog::Commands());
        return out;
    }
    static std::vector<Cmd> Only(const std::vector<Cmd>& all, int code)
    {
        std::vector<Cmd> out;
        for (const Cmd& c : all)
            if (c.code == code)
                out.push_back(c);
        return out;
    }
    COLORREF Pixel(int x, int y)
    {
        GLIB_FlushDrawing();
        // The DIB keeps red in the high byte and COLORREF in the low one, so the channels are
        // exchanged: 0x00FF0000 becomes RGB(255, 0, 0).
        unsigned v = bits[(size_t)y * width + x];
        return RGB((v >> 16) & 255, (v >> 8) & 255, v & 255);
    }
    COLORREF Raw(int x, int y) const
    {
        unsigned v = bits[(size_t)y * width + x];
        return RGB((v >> 16) & 255, (v >> 8) & 255, v & 255);
    }
    int CountPixels(COLORREF c)
    {
        GLIB_FlushDrawing();
        int n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                n += Raw(x, y) == c;
        return n;
    }
    // Pixels of colour c inside the inclusive rectangle.
    int CountIn(COLORREF c, int l, int t, int r, int b)
    {
        GLIB_FlushDrawing();
        int n = 0;
        for (int y = t; y <= b; ++y)
            for (int x = l; x <= r; ++x)
                n += Raw(x, y) == c;
        return n;
    }
    void Fill(COLORREF c)
    {
        // Drawing still queued would otherwise land on top of the fill.
        GLIB_FlushDrawing();
        unsigned v = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
        for (int k = 0; k < width * height; ++k)
            bits[k] = v;
    }
    // Opens segment n for recording the way callers do.
    static void OpenSegment(short n)
    {
        // Clears what an earlier use left in the segment before it gets a new buffer.
        GLIB_DeleteSegment(n);
        GLIB_Segments[n].buffer = MEM_CreateBuffer();
        GLIB_Segments[n].length = 0;
        GLIB_Segments[n].offsetX = GLIB_Segments[n].offsetY = 0;
        GLIB_State.openSegment = n;
    }
};

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);
const COLORREF kRed = RGB(255, 0, 0);

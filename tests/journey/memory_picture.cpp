/*
 * Keeps a bitmap selected into a memory device context, so that GDI draws into the same memory
 * that Pixels reads through bits_.
 */
#include "memory_picture.h"
#include "support/dib_section.h"

// Sizes below 1 become 1, so an empty text still asks for a valid bitmap.
MemoryPicture::MemoryPicture(int width, int height) : width_(width > 0 ? width : 1), height_(height > 0 ? height : 1)
{
    HDC screen = GetDC(NULL);
    dc_ = CreateCompatibleDC(screen);
    void* bits = nullptr;
    bitmap_ = TEST_CreateDib32(screen, width_, height_, &bits);
    ReleaseDC(NULL, screen);
    bits_ = (const DWORD*)bits;
    old_ = SelectObject(dc_, bitmap_);
    RECT all = {0, 0, width_, height_};
    FillRect(dc_, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
}

MemoryPicture::~MemoryPicture()
{
    // GDI does not delete a bitmap while it is selected, so the old one goes back first.
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
}

void MemoryPicture::CopyScreen(int x, int y)
{
    HDC screen = GetDC(NULL);
    BitBlt(dc_, 0, 0, width_, height_, screen, x, y, SRCCOPY);
    ReleaseDC(NULL, screen);
}

std::vector<COLORREF> MemoryPicture::Pixels() const
{
    // GDI may batch drawing calls; without the flush bits_ could lag behind them.
    GdiFlush();
    std::vector<COLORREF> out((size_t)width_ * height_);
    if (!bits_)
        return out;
    for (size_t i = 0; i < out.size(); ++i)  // BGRA in the DIB, RGB in a COLORREF
        out[i] = RGB((bits_[i] >> 16) & 0xFF, (bits_[i] >> 8) & 0xFF, bits_[i] & 0xFF);
    return out;
}

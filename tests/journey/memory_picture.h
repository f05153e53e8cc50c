// A picture in memory with a device context of its own: 32 bits a pixel, top row first, white
// to begin with. The journeys copy the screen into it, or draw the texts they expect into it
// with the program's faces to compare with what the screen shows.
#pragma once
#include <windows.h>
#include <vector>

class MemoryPicture {
public:
    MemoryPicture(int width, int height);
    ~MemoryPicture();
    MemoryPicture(const MemoryPicture&) = delete;
    MemoryPicture& operator=(const MemoryPicture&) = delete;

    HDC Dc() const { return dc_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Copies the screen's pixels from (x, y) on over the whole picture.
    void CopyScreen(int x, int y);
    // The pixels, top row first, as COLORREF values (drawing is flushed first).
    std::vector<COLORREF> Pixels() const;

private:
    int width_, height_;
    HDC dc_ = NULL;
    HBITMAP bitmap_ = NULL;
    HGDIOBJ old_ = NULL;
    const DWORD* bits_ = nullptr;
};

// LAS files written byte by byte for the reader tests.
#pragma once
#include <gtest/gtest.h>
#include <stdint.h>
#include <vector>

#include "data_files.h"

struct LasPoint {
    int32_t X, Y, Z;
    uint16_t intensity;
    uint16_t r, g, b;
};

inline int FormatSize(int f)
{
    static const int s[] = {20, 28, 26, 34, 57, 63, 30, 36, 38, 59, 67};
    return f <= 10 ? s[f] : 20;
}
inline int ColourAt(int f) { return f == 2 ? 20 : f == 3 ? 28 : (f == 7 || f == 8) ? 30 : -1; }

struct LasShape {
    int minor = 2;
    int format = 0;
    int recordLength = 0;  // 0: the format's size
    uint32_t legacyCount = UINT32_MAX;  // UINT32_MAX: the number of points (0 for 1.4)
    uint64_t extendedCount = UINT64_MAX;
    uint32_t pointOffset = 0;  // 0: right after the headers plus 10 bytes of records
    double scale[3] = {0.01, 0.01, 0.001};
    double offset[3] = {1000.0, 2000.0, 0.0};
    size_t cut = 0;  // bytes cut from the end
};

inline std::vector<uint8_t> MakeLas(const LasShape& s, const std::vector<LasPoint>& points)
{
    int size = FormatSize(s.format);
    int length = s.recordLength ? s.recordLength : size;
    bool v14 = s.minor == 4;
    uint32_t headerSize = v14 ? 375 : 227;
    uint32_t offset = s.pointOffset ? s.pointOffset : headerSize + 10;
    Bytes b;
    b.text("LASF", 4).zeros(20);
    b.u8(1).u8(s.minor);
    b.zeros(94 - b.size()).u16(headerSize).u32(offset).u32(0).u8(s.format).u16(length);
    uint32_t legacy = s.legacyCount != UINT32_MAX ? s.legacyCount : (v14 ? 0 : (uint32_t)points.size());
    b.u32(legacy).zeros(20);
    for (double v : s.scale) b.f64(v);
    for (double v : s.offset) b.f64(v);
    b.zeros(48);  // max and min
    EXPECT_EQ(b.size(), 227u);
    if (v14) {
        b.zeros(20);
        b.u64(s.extendedCount != UINT64_MAX ? s.extendedCount : points.size());
        b.zeros(375 - b.size());
    }
    b.zeros(offset > b.size() ? offset - b.size() : 0);
    for (const LasPoint& p : points) {
        size_t start = b.size();
        b.i32(p.X).i32(p.Y).i32(p.Z).u16(p.intensity);
        b.zeros(start + length - b.size());
        int c = ColourAt(s.format);
        if (c >= 0) {
            b.put16(start + c, p.r);
            b.put16(start + c + 2, p.g);
            b.put16(start + c + 4, p.b);
        }
    }
    if (s.cut)
        b.b.resize(b.b.size() - s.cut);
    return b.b;
}


// LAS files written byte by byte for the reader tests.
#pragma once
#include <gtest/gtest.h>
#include <stdint.h>
#include <vector>

#include "support/scratch_files.h"
#include "support/las_builder.h"

struct LasPoint {
    int32_t X, Y, Z;
    uint16_t intensity;
    uint16_t r, g, b;
};

inline int ColourAt(int f) { return LAS_ColourOffset(f); }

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

const size_t kLasPadLimit = 1u << 20;

inline std::vector<uint8_t> MakeLas(const LasShape& s, const std::vector<LasPoint>& points)
{
    const bool v14 = s.minor == 4;
    LAS_HEADER h;
    h.minor = s.minor;
    h.format = s.format;
    h.recordLength = s.recordLength ? s.recordLength : LAS_RecordSize(s.format);
    h.legacyCount = s.legacyCount != UINT32_MAX ? s.legacyCount : (v14 ? 0 : (uint32_t)points.size());
    h.extendedCount = s.extendedCount != UINT64_MAX ? s.extendedCount : points.size();
    h.pointOffset = s.pointOffset ? s.pointOffset : (v14 ? 375 : 227) + 10;
    for (int k = 0; k < 3; ++k) {
        h.scale[k] = s.scale[k];
        h.offset[k] = s.offset[k];
    }
    std::string head = LAS_HeaderBytes(h);
    EXPECT_EQ(head.size(), v14 ? 375u : 227u);
    ByteBuilder b;
    b.b.assign(head.begin(), head.end());
    // Up to the point offset with zeros; an offset far beyond (a header that points past the
    // end of its file) is not padded to: the records follow the header.
    const size_t pad = h.pointOffset > b.size() ? h.pointOffset - b.size() : 0;
    b.zeros(pad <= kLasPadLimit ? pad : 0);
    for (const LasPoint& p : points) {
        size_t start = b.size();
        b.i32(p.X).i32(p.Y).i32(p.Z).u16(p.intensity);
        b.zeros(start + h.recordLength - b.size());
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

// LAS files built byte by byte for the tests and the benchmarks: a public header of version
// 1.2 (227 bytes) or 1.4 (375 bytes), and point records of the formats the readers take.
#pragma once
#include <math.h>
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

// The record size of each point format 0..10.
inline int LAS_RecordSize(int format)
{
    static const int s[] = {20, 28, 26, 34, 57, 63, 30, 36, 38, 59, 67};
    return format >= 0 && format <= 10 ? s[format] : 20;
}
// The offset of the red channel in a record (green and blue follow), -1 without colours.
inline int LAS_ColourOffset(int format)
{
    return format == 2 ? 20 : format == 3 ? 28 : (format == 7 || format == 8) ? 30 : -1;
}

struct LAS_HEADER {
    int minor = 2;                      // 2: 227-byte header, 4: 375-byte header
    int format = 2;
    int recordLength = 0;               // 0: the format's size
    uint32_t legacyCount = 0;           // the 32-bit point count
    uint64_t extendedCount = 0;         // the 64-bit point count (1.4 only)
    uint32_t pointOffset = 0;           // 0: right after the header
    double scale[3] = {0.001, 0.001, 0.001};
    double offset[3] = {0.0, 0.0, 0.0};
    double lo[3] = {0.0, 0.0, 0.0};     // minimum x, y, z
    double hi[3] = {0.0, 0.0, 0.0};     // maximum x, y, z
};

template <class T>
void LAS_Put(std::string& s, size_t at, T value)
{
    memcpy(&s[at], &value, sizeof value);
}

// The header's bytes (exactly the header size; the caller pads up to pointOffset).
inline std::string LAS_HeaderBytes(const LAS_HEADER& h)
{
    const bool v14 = h.minor == 4;
    const uint16_t size = v14 ? 375 : 227;
    std::string s(size, '\0');
    memcpy(&s[0], "LASF", 4);
    s[24] = 1;
    s[25] = (char)h.minor;
    LAS_Put<uint16_t>(s, 94, size);
    LAS_Put<uint32_t>(s, 96, h.pointOffset ? h.pointOffset : size);
    s[104] = (char)h.format;
    LAS_Put<uint16_t>(s, 105, (uint16_t)(h.recordLength ? h.recordLength : LAS_RecordSize(h.format)));
    LAS_Put<uint32_t>(s, 107, h.legacyCount);
    for (int k = 0; k < 3; ++k) {
        LAS_Put<double>(s, 131 + 8 * k, h.scale[k]);
        LAS_Put<double>(s, 155 + 8 * k, h.offset[k]);
        LAS_Put<double>(s, 179 + 16 * k, h.hi[k]);
        LAS_Put<double>(s, 187 + 16 * k, h.lo[k]);
    }
    if (v14)
        LAS_Put<uint64_t>(s, 247, h.extendedCount);
    return s;
}

// A point in the file's units (metres), with its intensity and 16-bit colour channels.
struct LAS_POINT {
    double x, y, z;
    uint16_t intensity;
    uint16_t r, g, b;
};

// A LAS 1.2 file of the given points: scale and format as given, offset 0, the extent of the
// points in the header.
inline std::string LAS_File(const std::vector<LAS_POINT>& points, int format = 2, double scale = 0.001)
{
    LAS_HEADER h;
    h.format = format;
    h.legacyCount = (uint32_t)points.size();
    for (int k = 0; k < 3; ++k) {
        h.scale[k] = scale;
        h.lo[k] = points.empty() ? 0.0 : 1e300;
        h.hi[k] = points.empty() ? 0.0 : -1e300;
    }
    for (const LAS_POINT& p : points) {
        const double v[3] = {p.x, p.y, p.z};
        for (int k = 0; k < 3; ++k) {
            h.lo[k] = v[k] < h.lo[k] ? v[k] : h.lo[k];
            h.hi[k] = v[k] > h.hi[k] ? v[k] : h.hi[k];
        }
    }
    std::string s = LAS_HeaderBytes(h);
    const size_t record = (size_t)LAS_RecordSize(format), header = s.size();
    const int colour = LAS_ColourOffset(format);
    const double perUnit = 1.0 / scale;
    s.resize(header + record * points.size(), '\0');
    for (size_t i = 0; i < points.size(); ++i) {
        const size_t at = header + record * i;
        const LAS_POINT& p = points[i];
        LAS_Put<int32_t>(s, at, (int32_t)lround(p.x * perUnit));
        LAS_Put<int32_t>(s, at + 4, (int32_t)lround(p.y * perUnit));
        LAS_Put<int32_t>(s, at + 8, (int32_t)lround(p.z * perUnit));
        LAS_Put<uint16_t>(s, at + 12, p.intensity);
        if (colour >= 0) {
            LAS_Put<uint16_t>(s, at + colour, p.r);
            LAS_Put<uint16_t>(s, at + colour + 2, p.g);
            LAS_Put<uint16_t>(s, at + colour + 4, p.b);
        }
    }
    return s;
}

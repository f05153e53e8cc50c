// Versioned files of the map stores that are read and written as one body: the design files and
// the raster image table. Packing and bounded unpacking of their little-endian fields.
#pragma once
#include <string.h>
#include <string>
#include <vector>
#include "afx.h"

// What the messages about one kind of file say.
struct MAP_BODY_TEXTS {
    const char* caption;      // of every message box
    const char* cannotRead;   // a failed read: format with the path, then the reason
    const char* cannotWrite;  // a failed write: format with the path, then the reason
    const char* oldKept;      // the reason of a failed write: the file before it stays
};

// The message of the format (path, then detail) with the caption: warning, task-modal.
void MAP_BodyProblem(const char* caption, const char* format, const char* path, const char* detail);

// The body (all after the header area) of a file stored in the given version and at most
// maxBytes long in all; false after a message.
bool MAP_ReadBody(const CString& path, short stored, long long maxBytes, const MAP_BODY_TEXTS& texts,
                  std::vector<unsigned char>& body);

// Writes the body through "<path>.tmp", which replaces the file only when it is complete: 0, or
// 1 after a message (the file before stays).
int MAP_WriteBody(const CString& path, short version, const std::string& body, const MAP_BODY_TEXTS& texts);

// Keeps the file layer's own messages back while it lives.
class MAP_QuietFiles {
public:
    MAP_QuietFiles();
    ~MAP_QuietFiles();

private:
    unsigned char saved_;
};

inline void MAP_Put(std::string& out, const void* p, size_t n) { out.append((const char*)p, n); }
template <class T>
void MAP_PutValue(std::string& out, T v)
{
    MAP_Put(out, &v, sizeof v);
}

// Reads a body field by field; a field past the end clears ok, reads as zeros, and every
// later field fails too.
struct MAP_BODY_READER {
    const unsigned char* p;
    size_t size;
    size_t at = 0;
    bool ok = true;
    bool Take(void* out, size_t n)
    {
        if (!ok || n > size - at) {
            ok = false;
            memset(out, 0, n);
            return false;
        }
        memcpy(out, p + at, n);
        at += n;
        return true;
    }
    template <class T>
    T Get()
    {
        T v{};
        Take(&v, sizeof v);
        return v;
    }
    // A count (short) of items of at least minBytes each that the rest of the body can hold;
    // 0 with ok cleared otherwise.
    int Count(size_t minBytes)
    {
        short n = Get<short>();
        if (!ok || n < 0 || (size_t)n * minBytes > size - at) {
            ok = false;
            return 0;
        }
        return n;
    }
};

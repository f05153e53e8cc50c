// Scratch folder and byte-exact file writing for the reader tests.
#pragma once
#include <windows.h>
#include <stdint.h>
#include <string.h>
#include <string>
#include <vector>

// A folder of its own under the temporary folder, removed with everything in it.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    // Full path of a file in the folder.
    std::string Path(const std::string& name) const;
    const std::string& Folder() const { return folder_; }

private:
    std::string folder_;
};

void WriteBytes(const std::string& path, const std::string& bytes);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// Little-endian byte building.
struct Bytes {
    std::vector<uint8_t> b;
    Bytes& u8(unsigned v) { b.push_back((uint8_t)v); return *this; }
    Bytes& u16(unsigned v) { u8(v & 0xFF); return u8((v >> 8) & 0xFF); }
    Bytes& u32(uint32_t v) { u16(v & 0xFFFF); return u16(v >> 16); }
    Bytes& i32(int32_t v) { return u32((uint32_t)v); }
    Bytes& u64(uint64_t v) { u32((uint32_t)v); return u32((uint32_t)(v >> 32)); }
    Bytes& f32(float v) { uint32_t u; memcpy(&u, &v, 4); return u32(u); }
    Bytes& f64(double v) { uint64_t u; memcpy(&u, &v, 8); return u64(u); }
    Bytes& zeros(size_t n) { b.insert(b.end(), n, 0); return *this; }
    Bytes& text(const char* s, size_t n) { for (size_t i = 0; i < n; ++i) u8(s[i] ? (uint8_t)s[i] : 0); return *this; }
    size_t size() const { return b.size(); }
    void put32(size_t at, uint32_t v) { for (int i = 0; i < 4; ++i) b[at + i] = (uint8_t)(v >> (8 * i)); }
    void put16(size_t at, unsigned v) { b[at] = (uint8_t)v; b[at + 1] = (uint8_t)(v >> 8); }
};

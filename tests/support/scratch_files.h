// Scratch folders under the temporary folder, whole-file helpers and a byte builder shared by
// the tests that write files.
#pragma once
#include <stdint.h>

#include <cstddef>
#include <string>
#include <vector>

// Makes a new folder "<temp><prefix>_<process>_<serial>", followed by "_<tag>" when a tag is
// given (a '/' in the tag becomes '_'); its path.
std::string MakeScratchFolder(const std::string& prefix, const std::string& tag = "");
// Removes a folder with everything in it, read-only entries and sub-folders included.
void RemoveTree(const std::string& folder);
// The whole file; empty when it cannot be opened.
std::vector<unsigned char> ReadAll(const std::string& path);
// The same as a text (empty when the file cannot be read).
std::string ReadText(const std::string& path);
// Creates (or replaces) the file with the bytes; fails the test when it cannot be created.
void WriteAll(const std::string& path, const std::vector<unsigned char>& bytes);
void WriteAll(const std::string& path, const std::string& bytes);
void WriteText(const std::string& path, const std::string& text);
bool PathExists(const std::string& path);

// A scratch folder for the lifetime of the object.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& prefix = "kova_data") : folder(MakeScratchFolder(prefix)) {}
    ~ScratchFolder() { RemoveTree(folder); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    std::string Path(const std::string& name) const { return folder + "\\" + name; }
    std::string folder;
};

// Builds file images value by value, in memory order (little-endian, as the files are).
struct ByteBuilder {
    std::vector<unsigned char> b;
    template <class T>
    ByteBuilder& put(T v)
    {
        const unsigned char* p = (const unsigned char*)&v;
        b.insert(b.end(), p, p + sizeof v);
        return *this;
    }
    ByteBuilder& raw(const void* p, size_t n)
    {
        b.insert(b.end(), (const unsigned char*)p, (const unsigned char*)p + n);
        return *this;
    }
    ByteBuilder& zeros(size_t n)
    {
        b.insert(b.end(), n, 0);
        return *this;
    }
    ByteBuilder& u8(unsigned v) { return put((uint8_t)v); }
    ByteBuilder& u16(unsigned v) { return put((uint16_t)v); }
    ByteBuilder& u32(uint32_t v) { return put(v); }
    ByteBuilder& i32(int32_t v) { return put(v); }
    ByteBuilder& f32(float v) { return put(v); }
    ByteBuilder& f64(double v) { return put(v); }
    size_t size() const { return b.size(); }
    void put16(size_t at, unsigned v) { b[at] = (uint8_t)v, b[at + 1] = (uint8_t)(v >> 8); }
};

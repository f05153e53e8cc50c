// Scratch folders and files of the witness-point tests.
#pragma once
#include <windows.h>
#include <gtest/gtest.h>
#include <cstdio>
#include <string>

// A folder of its own under the temporary folder, with a Shift-JIS name whose second byte is
// 0x5C ("表"), removed with everything in it.
class Scratch {
public:
    Scratch()
    {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        folder = std::string(temp) + "立会点表" + std::to_string(GetCurrentProcessId()) + "_" +
                 std::to_string(counter++);
        CreateDirectoryA(folder.c_str(), NULL);
    }
    ~Scratch() { Remove(folder); }
    std::string Path(const std::string& name) const { return folder + "\\" + name; }
    std::string folder;

private:
    static inline int counter = 0;
    static void Remove(const std::string& path)
    {
        WIN32_FIND_DATAA fd;
        HANDLE h = FindFirstFileA((path + "\\*").c_str(), &fd);
        if (h != INVALID_HANDLE_VALUE) {
            do {
                std::string n = fd.cFileName;
                if (n == "." || n == "..")
                    continue;
                std::string p = path + "\\" + n;
                SetFileAttributesA(p.c_str(), FILE_ATTRIBUTE_NORMAL);
                if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    Remove(p);
                else
                    DeleteFileA(p.c_str());
            } while (FindNextFileA(h, &fd));
            FindClose(h);
        }
        RemoveDirectoryA(path.c_str());
    }
};

inline void Write(const std::string& path, const std::string& bytes)
{
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_TRUE(f != nullptr) << path;
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}


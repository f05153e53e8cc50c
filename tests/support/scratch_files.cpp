/*
 * Makes uniquely named folders under the temporary folder, deletes them again with their contents,
 * and reads and writes whole files. ReadText goes through ReadAll and both text writers end in the
 * byte version of WriteAll, so files are handled in binary mode and line ends stay as they are.
 */
#include "support/scratch_files.h"
#include <windows.h>
#include <gtest/gtest.h>
#include <cstdio>

std::string MakeScratchFolder(const std::string& prefix, const std::string& tag)
{
    char base[MAX_PATH];
    GetTempPathA(sizeof base, base);
    static int serial = 0;
    // GetTempPathA ends its result with a backslash, so the prefix follows directly; the process
    // id keeps parallel test programs apart and the serial the folders of one process.
    std::string path = std::string(base) + prefix + "_" + std::to_string(GetCurrentProcessId()) + "_" +
                       std::to_string(++serial);
    if (!tag.empty()) {
        std::string t = tag;
        for (char& c : t)
            if (c == '/')
                c = '_';
        path += "_" + t;
    }
    CreateDirectoryA(path.c_str(), NULL);
    return path;
}

void RemoveTree(const std::string& folder)
{
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::string name = fd.cFileName;
            // Following "." or ".." would recurse into the folder itself or its parent.
            if (name == "." || name == "..")
                continue;
            std::string full = folder + "\\" + name;
            // DeleteFileA refuses read-only files, so the attribute goes first; fd still holds the
            // attributes from before.
            SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(full);
            else
                DeleteFileA(full.c_str());
        } while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    SetFileAttributesA(folder.c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveDirectoryA(folder.c_str());
}

std::vector<unsigned char> ReadAll(const std::string& path)
{
    std::vector<unsigned char> bytes;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return bytes;
    unsigned char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        bytes.insert(bytes.end(), buf, buf + n);
    fclose(f);
    return bytes;
}

std::string ReadText(const std::string& path)
{
    const std::vector<unsigned char> bytes = ReadAll(path);
    return std::string(bytes.begin(), bytes.end());
}

void WriteAll(const std::string& path, const std::vector<unsigned char>& bytes)
{
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    // Empty input still leaves an empty file.
    if (!bytes.empty())
        EXPECT_EQ(bytes.size(), fwrite(bytes.data(), 1, bytes.size(), f)) << path;
    fclose(f);
}

void WriteAll(const std::string& path, const std::string& bytes)
{
    WriteAll(path, std::vector<unsigned char>(bytes.begin(), bytes.end()));
}

void WriteText(const std::string& path, const std::string& text) { WriteAll(path, text); }

bool PathExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

/*
 * Creates and removes the tests' temporary folders and writes files byte for byte. The constructor
 * makes the folder, Path builds names inside it for WriteBytes, and the destructor deletes the
 * files directly in it before the folder itself.
 */
#include "data_files.h"

#include <stdio.h>

ScratchFolder::ScratchFolder()
{
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    static int counter = 0;
    char name[MAX_PATH];
    // The process id separates parallel runs, and the counter separates folders within one run.
    snprintf(name, sizeof(name), "%skova_data_%lu_%d", temp, GetCurrentProcessId(), ++counter);
    folder_ = name;
    CreateDirectoryA(folder_.c_str(), NULL);
}

ScratchFolder::~ScratchFolder()
{
    WIN32_FIND_DATAA data;
    std::string pattern = folder_ + "\\*";
    HANDLE find = FindFirstFileA(pattern.c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::string n = data.cFileName;
            if (n != "." && n != "..")
                DeleteFileA((folder_ + "\\" + n).c_str());
        } while (FindNextFileA(find, &data));
        // An open search handle would keep the folder from being removed.
        FindClose(find);
    }
    RemoveDirectoryA(folder_.c_str());
}

std::string ScratchFolder::Path(const std::string& name) const { return folder_ + "\\" + name; }

void WriteBytes(const std::string& path, const std::string& bytes)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return;
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    WriteBytes(path, std::string(bytes.begin(), bytes.end()));
}

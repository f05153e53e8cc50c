// Scratch folders and files for the XML and save-file tests.
#pragma once
#include <windows.h>
#include <stdio.h>
#include <string>

// A folder of its own under the temporary folder, removed with everything below it.
class XmlScratch {
public:
    XmlScratch()
    {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        static int counter = 0;
        char name[MAX_PATH];
        // GetTempPathA gives a path that ends in a backslash, so the name follows it directly. The
        // process id keeps two test programs running at once apart, and the counter does so for
        // several objects within one program.
        snprintf(name, sizeof name, "%skova_xml_%lu_%d", temp, GetCurrentProcessId(), ++counter);
        folder_ = name;
        CreateDirectoryA(folder_.c_str(), NULL);
    }
    ~XmlScratch() { RemoveTree(folder_); }
    // Two copies would name the same folder, and the first one destroyed would delete it under the
    // other.
    XmlScratch(const XmlScratch&) = delete;
    XmlScratch& operator=(const XmlScratch&) = delete;

    std::string Path(const std::string& name) const { return folder_ + "\\" + name; }
    const std::string& Folder() const { return folder_; }
    // Creates the folders of a relative path ("a\\b\\c").
    std::string MakeFolders(const std::string& rel) const
    {
        std::string p = folder_;
        size_t start = 0;
        while (start <= rel.size()) {
            size_t e = rel.find('\\', start);
            if (e == std::string::npos) e = rel.size();
            p += "\\" + rel.substr(start, e - start);
            // CreateDirectoryA makes one level at a time, so each parent is created before its
            // child: "a\\b" makes folder_\a, then folder_\a\b. A level that already exists just
            // makes the call fail, and the loop goes on.
            CreateDirectoryA(p.c_str(), NULL);
            start = e + 1;
        }
        return p;
    }
    std::string Write(const std::string& name, const std::string& bytes) const
    {
        std::string p = Path(name);
        WriteFileBytes(p, bytes);
        return p;
    }
    static void WriteFileBytes(const std::string& path, const std::string& bytes)
    {
        // Binary mode keeps "\r\n", zero bytes and non-ASCII text exactly as the test gives them.
        FILE* f = fopen(path.c_str(), "wb");
        if (!f) return;
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
    static std::string ReadFileBytes(const std::string& path)
    {
        std::string s;
        FILE* f = fopen(path.c_str(), "rb");
        // A file that cannot be opened reads as an empty string, the same as an empty file.
        if (!f) return s;
        char buf[65536];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
        fclose(f);
        return s;
    }

private:
    static void RemoveTree(const std::string& folder)
    {
        WIN32_FIND_DATAA data;
        HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &data);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                std::string n = data.cFileName;
                // Following these two entries would recurse into the folder itself or climb to its
                // parent.
                if (n == "." || n == "..") continue;
                std::string p = folder + "\\" + n;
                if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveTree(p);
                else DeleteFileA(p.c_str());
            } while (FindNextFileA(find, &data));
            FindClose(find);
        }
        // RemoveDirectoryA removes only an empty folder, so the contents go first and the search
        // handle is closed before this call.
        RemoveDirectoryA(folder.c_str());
    }
    std::string folder_;
};

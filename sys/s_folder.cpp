#include "sys/s_folder.h"
#include "mfc/sjis.h"
#include "sys/sys_gui_thread.h"
#include "sys/diag.h"
#include "sys/msg_box.h"
#include "sys/s_file.h"
#include "sys/sys_identity.h"
#include "sys/sys_folder_table.h"
#include <cstdio>
#include <cstring>
#include <string>

namespace {
const UINT kWarningBoxType = MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL;  // 0x2030
const UINT kHandBoxType = MB_OK | MB_ICONHAND | MB_TASKMODAL;            // 0x2010

bool IsSep(char c) { return c == '\\' || c == '/'; }

// Byte offsets of the characters of a Shift-JIS text, so that a trail byte 0x5C is never
// taken for a separator.
std::vector<size_t> CharStarts(const std::string& s)
{
    std::vector<size_t> starts;
    for (size_t i = 0; i < s.size();) {
        starts.push_back(i);
        i += (SJIS_IsLeadByte((unsigned char)s[i]) && i + 1 < s.size()) ? 2 : 1;
    }
    return starts;
}

// Offset of the last character, or npos for an empty text.
size_t LastCharStart(const std::string& s)
{
    std::vector<size_t> starts = CharStarts(s);
    return starts.empty() ? std::string::npos : starts.back();
}

bool EndsWithSep(const std::string& s)
{
    size_t k = LastCharStart(s);
    return k != std::string::npos && k == s.size() - 1 && IsSep(s[k]);
}

void DropTrailingSep(std::string& s)
{
    if (EndsWithSep(s))
        s.erase(s.size() - 1);
}

bool HasWildcards(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

DWORD Attributes(const std::string& s) { return GetFileAttributesA(s.c_str()); }
bool Exists(const std::string& s) { return Attributes(s) != INVALID_FILE_ATTRIBUTES; }
bool IsFolder(const std::string& s)
{
    DWORD a = Attributes(s);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

struct Parts {
    std::string drive, folder, name, ext;
};

Parts Split(const std::string& path)
{
    Parts p;
    size_t pos = 0;
    if (path.size() >= 2 && path[1] == ':' && !SJIS_IsLeadByte((unsigned char)path[0])) {
        p.drive = path.substr(0, 2);
        pos = 2;
    }
    std::string rest = path.substr(pos);
    size_t lastSep = std::string::npos;
    for (size_t k : CharStarts(rest))
        if (IsSep(rest[k]))
            lastSep = k;
    std::string file = rest;
    if (lastSep != std::string::npos) {
        p.folder = rest.substr(0, lastSep + 1);
        file = rest.substr(lastSep + 1);
    }
    size_t dot = std::string::npos;
    for (size_t k : CharStarts(file))
        if (file[k] == '.')
            dot = k;
    if (dot != std::string::npos) {
        p.name = file.substr(0, dot);
        p.ext = file.substr(dot);
    } else {
        p.name = file;
    }
    return p;
}

std::string FolderOf(const std::string& pattern)
{
    Parts p = Split(pattern);
    return p.drive + p.folder;
}

// The folder part names the root of a drive (or no folder at all): a delete pattern there would
// reach every file of the drive's root, which is never one of the program's own folders.
bool IsDriveRootFolder(const std::string& folder)
{
    std::string f = folder;
    if (f.size() >= 2 && f[1] == ':')
        f = f.substr(2);
    return f == "\\" || f == "/";
}

void SetTimes(const std::string& target, const WIN32_FIND_DATAA& from)
{
    HANDLE h = CreateFileA(target.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return;
    SetFileTime(h, &from.ftCreationTime, &from.ftLastAccessTime, &from.ftLastWriteTime);
    CloseHandle(h);
}

void ShowWarning(const char* text) { MSG_Box(APP_BoxOwner(), text, "警告", kWarningBoxType); }

// True when a name handed in from outside stays inside the folder it is joined to.
bool IsContainedName(const char* name)
{
    std::string s = name;
    if (s.empty())
        return true;
    if ((s.size() >= 2 && s[1] == ':') || IsSep(s[0]))
        return false;
    std::string part;
    std::vector<size_t> starts = CharStarts(s);
    for (size_t i = 0; i <= starts.size(); ++i) {
        bool end = i == starts.size();
        if (end || IsSep(s[starts[i]])) {
            if (part == "..")
                return false;
            part.clear();
        } else {
            size_t k = starts[i];
            size_t len = (i + 1 < starts.size() ? starts[i + 1] : s.size()) - k;
            part.append(s, k, len);
        }
    }
    return true;
}
}  // namespace

void (*FILE_DataPathFunction)(const char*, CString*) = FILE_MakeDataPath;
void (*FILE_SystemPathFunction)(const char*, CString*) = FILE_MakeSystemPath;

bool FILE_EndsWithSeparator(const char* text) { return text && EndsWithSep(text); }

void FILE_FillFindEntry(const WIN32_FIND_DATAA& d, FILE_FIND_ENTRY* e)
{
    e->attributes = (unsigned char)(d.dwFileAttributes & 0x37);
    FileTimeToDosDateTime(&d.ftLastWriteTime, &e->dosDate, &e->dosTime);
    e->size = d.nFileSizeLow;
    strncpy(e->name, d.cFileName, sizeof e->name - 1);
    e->name[sizeof e->name - 1] = 0;
}

void FILE_SplitPath(const char* path, CString* drive, CString* folder, CString* name, CString* extension)
{
    Parts p = Split(path ? path : "");
    if (drive)
        *drive = p.drive.c_str();
    if (folder)
        *folder = p.folder.c_str();
    if (name)
        *name = p.name.c_str();
    if (extension)
        *extension = p.ext.c_str();
}

WORD FILE_CreateFolders(const char* path)
{
    if (!path || !*path)
        return 0;
    if (strlen(path) >= 260)
        return 0xFFFF;
    std::string s = path;
    std::vector<size_t> starts = CharStarts(s);
    bool hasSep = false;
    for (size_t k : starts)
        if (s[k] == '\\')
            hasSep = true;
    if (hasSep && !EndsWithSep(s))
        s += '\\';
    starts = CharStarts(s);
    // The server and share of a network path are not folders that can be made.
    size_t skipLevels = (s.size() > 2 && s[0] == '\\' && s[1] == '\\') ? 2 : 0;
    for (size_t idx = 0; idx < starts.size(); ++idx) {
        size_t i = starts[idx];
        if (i == 0 || s[i] != '\\')
            continue;
        // The character before (not a trail byte) tells a run of separators or the drive root.
        const size_t prev = starts[idx - 1];
        if (prev == i - 1 && (s[prev] == '\\' || s[prev] == ':'))
            continue;
        if (skipLevels) {
            --skipLevels;
            continue;
        }
        std::string level = s.substr(0, i);
        if (Exists(level))
            continue;
        if (!CreateDirectoryA(level.c_str(), NULL) && !IsFolder(level))
            return 0xFFFF;
    }
    return 0;
}

int FILE_CopyFiles(const char* source, const char* destination)
{
    std::string src = source, dst = destination;
    DropTrailingSep(src);
    if (EndsWithSep(dst)) {
        dst.erase(dst.size() - 1);
        FILE_CreateFolders(dst.c_str());
    }
    if (HasWildcards(src)) {
        FILE_CreateFolders(dst.c_str());
    } else {
        if (!Exists(src))
            return 0;
        if (IsFolder(src)) {
            src += "\\*.*";
            FILE_CreateFolders(dst.c_str());
        }
    }
    const bool dstIsFolder = (!dst.empty() && dst.back() == ':') || IsFolder(dst);
    const std::string srcFolder = FolderOf(src);
    WIN32_FIND_DATAA fd;
    HANDLE find = FindFirstFileA(src.c_str(), &fd);
    if (find == INVALID_HANDLE_VALUE)
        return 0;
    int count = 0;
    do {
        FILE_FIND_ENTRY e;
        FILE_FillFindEntry(fd, &e);
        if (e.attributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        std::string from = srcFolder + e.name;
        std::string to = dstIsFolder ? dst + "\\" + e.name : dst;
        if (!CopyFileA(from.c_str(), to.c_str(), FALSE)) {
            DWORD a = Attributes(to);
            if (a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_READONLY)) {
                FindClose(find);
                return -1;
            }
            SetFileAttributesA(to.c_str(), a & ~FILE_ATTRIBUTE_READONLY);
            if (!CopyFileA(from.c_str(), to.c_str(), FALSE)) {
                FindClose(find);
                return -1;
            }
        }
        SetTimes(to, fd);
        ++count;
    } while (FindNextFileA(find, &fd));
    FindClose(find);
    return count;
}

int FILE_CollectSubfolders(FILE_STRING_LIST& folders, const char* pattern)
{
    size_t next = folders.size();
    std::string current = pattern;
    for (;;) {
        const std::string base = FolderOf(current);
        WIN32_FIND_DATAA fd;
        HANDLE find = FindFirstFileA(current.c_str(), &fd);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                    continue;
                if (strcmp(fd.cFileName, ".") == 0 || strcmp(fd.cFileName, "..") == 0)
                    continue;
                folders.push_back(CString((base + fd.cFileName).c_str()));
            } while (FindNextFileA(find, &fd));
            FindClose(find);
        }
        if (next >= folders.size())
            break;
        current = std::string((const char*)folders[next++]) + "\\*.*";
    }
    return (int)folders.size();
}

int FILE_CopyTree(const char* source, const char* destination)
{
    std::string src = source, dst = destination;
    if (src.size() >= 4)
        DropTrailingSep(src);
    if (!HasWildcards(src)) {
        DWORD a = Attributes(src);
        if (a == INVALID_FILE_ATTRIBUTES)
            return -1;
        if (!(a & FILE_ATTRIBUTE_DIRECTORY))
            return FILE_CopyFiles(src.c_str(), dst.c_str());
        src += "\\*.*";
    }
    const Parts p = Split(src);
    const std::string srcFolder = p.drive + p.folder;
    const std::string namePattern = p.name + p.ext;
    FILE_STRING_LIST subfolders;
    FILE_CollectSubfolders(subfolders, (srcFolder + "*.*").c_str());
    DropTrailingSep(dst);
    CreateDirectoryA(dst.c_str(), NULL);
    int total = FILE_CopyFiles(src.c_str(), dst.c_str());
    if (total == -1)
        return -1;
    for (const CString& sub : subfolders) {
        std::string s = (const char*)sub;
        std::string target = dst + s.substr(srcFolder.size() - 1);
        CreateDirectoryA(target.c_str(), NULL);
        int n = FILE_CopyFiles((s + "\\" + namePattern).c_str(), target.c_str());
        if (n == -1)
            return -1;
        total += n;
    }
    return total;
}

int FILE_DeleteFiles(const char* pattern)
{
    if (!pattern || !*pattern)
        return 0;
    std::string s = pattern;
    DropTrailingSep(s);
    if (!HasWildcards(s)) {
        if (!Exists(s))
            return 0;
        if (IsFolder(s))
            s += "\\*.*";
    }
    const std::string folder = FolderOf(s);
    if (HasWildcards(s) && (folder.empty() ? false : IsDriveRootFolder(folder))) {
        DIAG_Trace("FILE_DeleteFiles: refused at a drive root  %s\n", s.c_str());
        return 0;
    }
    WIN32_FIND_DATAA fd;
    HANDLE find = FindFirstFileA(s.c_str(), &fd);
    if (find == INVALID_HANDLE_VALUE)
        return 0;
    int count = 0;
    do {
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        if (remove((folder + fd.cFileName).c_str()) == 0)
            ++count;
    } while (FindNextFileA(find, &fd));
    FindClose(find);
    return count;
}

int FILE_ListFilesByExtension(const char* folder, FILE_STRING_LIST& names, const char* extension)
{
    names.clear();
    char pattern[600];
    snprintf(pattern, sizeof pattern, "%s\\*.*", folder);
    WIN32_FIND_DATAA fd;
    HANDLE find = FindFirstFileA(pattern, &fd);
    if (find == INVALID_HANDLE_VALUE) {
        char text[600];
        snprintf(text, sizeof text, "指定のﾌｫﾙﾀﾞｰ[ %s ]がありません。", folder);
        MSG_Box(APP_BoxOwner(), text, "ﾌｫﾙﾀﾞｰ指定誤り", kWarningBoxType);
        return 1;
    }
    const size_t n = strlen(extension);
    do {
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        size_t len = strlen(fd.cFileName);
        if (len >= n && _stricmp(fd.cFileName + len - n, extension) == 0)
            names.push_back(CString(fd.cFileName));
    } while (FindNextFileA(find, &fd));
    FindClose(find);
    return 0;
}

int FILE_TestFolderWritable(const char* path)
{
    std::string folder = path ? path : "";
    if (!IsFolder(folder)) {
        folder = FolderOf(folder);
        if (folder.empty())
            folder = ".";
    }
    if (!IsFolder(folder))
        return 0;
    if (!EndsWithSep(folder))
        folder += "\\";
    folder += "TMP$$$$.$$$";
    HANDLE h = CreateFileA(folder.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                           CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE | FILE_ATTRIBUTE_TEMPORARY, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return 1;
    CloseHandle(h);
    return 0;
}

int FILE_CheckUpdatable(const char* path, const char* label)
{
    char text[1200];
    if (!APP_NetDriveSwitch && GLIB_GetPathDriveKind(path) == 3) {
        if (label) {
            snprintf(text, sizeof text, "%sがﾈｯﾄﾜｰｸﾄﾞﾗｲﾌﾞのためﾌｧｲﾙの更新を行うことができません。\n\n%s", label, path);
            ShowWarning(text);
        }
        return 2;
    }
    if (!Exists(path))
        return 0;
    DWORD a = Attributes(path);
    if (a == INVALID_FILE_ATTRIBUTES) {
        DIAG_Trace("API GetFileAttributes error[%d]  %s\n", (int)GetLastError(), path);
        a = FILE_ATTRIBUTE_READONLY;
    }
    if (a & FILE_ATTRIBUTE_READONLY) {
        if (label) {
            snprintf(text, sizeof text, "%sが読み込み専用のためﾌｧｲﾙの更新を行うことができません。\n\n%s", label, path);
            ShowWarning(text);
        }
        return 1;
    }
    if (FILE_TestFolderWritable(path) == 0)
        return 0;
    if (label) {
        snprintf(text, sizeof text,
                 "%sの作成,変更を行うことができません。\n\n%s\n\nﾄﾞﾗｲﾌﾞ,ﾌｫﾙﾀﾞ,ﾌｧｲﾙのｱｸｾｽ許可に問題が無いか確認してください。",
                 label, path);
        ShowWarning(text);
    }
    return 1;
}

int FILE_CheckVersionSupported(const char* path, short highest)
{
    short stored = 0;
    FILE_GetFileVersion(path, &stored);
    if (highest < stored) {
        char text[1200];
        snprintf(text, sizeof text,
                 "次のファイルはこのプログラムでは使用できません。\n\nファイル： %s\n\nバージョン： %d (%d)\n\n"
                 "最新のプログラムを使用してください。",
                 path, (int)stored, (int)highest);
        MSG_Box(APP_BoxOwner(), text, "警告", kHandBoxType);
        return -1;
    }
    return stored;
}

int FILE_IsLfOnlyText(const char* path)
{
    HANDLE h = CreateFileA(path, GENERIC_READ, 0, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return -1;
    const DWORD kProbe = 0x100000;
    std::vector<char> buffer(kProbe);
    DWORD got = 0;
    if (!ReadFile(h, buffer.data(), kProbe, &got, NULL))
        got = 0;
    CloseHandle(h);
    for (DWORD i = 0; i + 1 < got; ++i)
        if (buffer[i] == '\r' && buffer[i + 1] == '\n')
            return 0;
    return 1;
}

void FILE_MakeDataPath(const char* name, CString* out)
{
    if (name && !IsContainedName(name)) {
        DIAG_Trace("FILE_MakeDataPath: refused name  %s\n", name);
        *out = "";
        return;
    }
    CString folder;
    SYS_BuildFolderPath(&folder, "GNX_DT_DRV", "GNX_ROOT_DIR", "/DATA", nullptr);
    char path[600];
    if (name)
        snprintf(path, sizeof path, "%s\\%s", (const char*)folder, name);
    else
        snprintf(path, sizeof path, "%s\\", (const char*)folder);
    *out = path;
}

void FILE_MakeSystemPath(const char* name, CString* out)
{
    if (name && !IsContainedName(name)) {
        *out = "";
        return;
    }
    char path[600];
    if (name)
        snprintf(path, sizeof path, "%c:\\%s\\%s", APP_SystemDriveLetter, "KOVA_GIS", name);
    else
        snprintf(path, sizeof path, "%c:\\%s\\", APP_SystemDriveLetter, "KOVA_GIS");
    *out = path;
}

void FILE_MakeWorkPath(const char* name, CString* out)
{
    if (name && !IsContainedName(name)) {
        *out = "";
        return;
    }
    CString folder;
    SYS_BuildFolderPath(&folder, "GNX_WK_DRV", "GNX_ROOT_DIR", "WORK_DIR", nullptr);
    char path[600];
    snprintf(path, sizeof path, "%s\\%s", (const char*)folder, name ? name : "");
    *out = path;
}

#include "sys/sys_folder_table.h"
#include "mfc/sjis.h"
#include "sys/diag.h"
#include "sys/s_folder.h"
#include "sys/s_memory.h"
#include "sys/sys_settings.h"
#include <cstdarg>
#include <cstring>
#include <string>

SYS_FOLDER_ENTRY* SYS_FolderTable = nullptr;
short SYS_FolderCount = 0;
unsigned char SYS_ScreenRecord[SYS_SCREEN_RECORD_SIZE];

namespace {
const char kSubkey1[] = "KOVA_SYSTEM";
const char kSubkey2[] = "KOVA_GIS";

std::string ModulePath()
{
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(NULL, path, sizeof path);
    if (n == 0 || n >= sizeof path)
        return std::string();
    return path;
}

void Put(SYS_FOLDER_ENTRY* e, const char* name, const char* value)
{
    memset(e, 0, sizeof *e);
    strncpy(e->name, name, sizeof e->name - 1);
    strncpy(e->value, value, sizeof e->value - 1);
}

void DropTrailingSeparator(std::string& s)
{
    if (FILE_EndsWithSeparator(s.c_str()))
        s.erase(s.size() - 1);
}
}  // namespace

SYS_FOLDER_ENTRY* SYS_BuildFolderTable()
{
    if (!SYS_FolderTable)
        SYS_FolderTable = static_cast<SYS_FOLDER_ENTRY*>(MEM_Alloc(sizeof(SYS_FOLDER_ENTRY) * SYS_FOLDER_TABLE_ROOM));
    static const char* const rows[][2] = {
        {"GNX_PG_DRV", "%GNX_DRV"}, {"GNX_DT_DRV", "%APDAT"}, {"GNX_WK_DRV", "%KOVA_TMP"},
        {"GNX_ROOT_DIR", ""},       {"SYSTEM_DIR", "SYSTEM"}, {"PROG_DIR", "PROG"},
        {"PROG_DT_DIR", "PROG_DT"}, {"WORK_DIR", "WORK"},     {"PLOT_DIR", "PLT"},
    };
    SYS_FolderCount = 0;
    for (const auto& row : rows)
        Put(&SYS_FolderTable[SYS_FolderCount++], row[0], row[1]);
    return SYS_FolderTable;
}

void SYS_ProgramFolderText(const char* programPath, CString* out)
{
    CString folder;
    FILE_SplitPath(programPath, nullptr, &folder, nullptr, nullptr);
    std::string s = (const char*)folder;
    if (s.size() >= 2 && s[0] == '\\' && s[1] == '\\') {
        if (s.size() > 2)
            DropTrailingSeparator(s);
    } else {
        DropTrailingSeparator(s);
        if (!s.empty() && (s[0] == '\\' || s[0] == '/'))
            s.erase(0, 1);
    }
    if (s.size() > 271)
        s.resize(271);
    *out = s.c_str();
}

void SYS_LookupFolder(const char* name, CString* value, short* extraNumber, CString* extraText)
{
    if (value)
        *value = "";
    if (extraNumber)
        *extraNumber = 0;
    if (extraText)
        *extraText = "";
    if (!SYS_FolderTable)
        SYS_BuildFolderTable();
    for (int i = 0; i < SYS_FolderCount; ++i) {
        const SYS_FOLDER_ENTRY& e = SYS_FolderTable[i];
        if (strcmp(e.name, name) != 0)
            continue;
        CString result;
        if (e.value[0] == '%') {
            const char* setting = GLIB_GetSetting(e.value + 1);
            if (!setting)
                DIAG_LibraryError(2, e.value + 1);
            result = setting;
        } else if (e.value[0]) {
            result = e.value;
        } else if (strcmp(name, "GNX_ROOT_DIR") == 0) {
            SYS_ProgramFolderText(ModulePath().c_str(), &result);
        }
        if (value)
            *value = result;
        if (extraNumber)
            *extraNumber = e.extraNumber;
        if (extraText)
            *extraText = e.extraText;
        return;
    }
    DIAG_LibraryError(7, name);
}

char SYS_BuildFolderPath(CString* out, ...)
{
    std::string path;
    va_list ap;
    va_start(ap, out);
    for (const char* item = va_arg(ap, const char*); item; item = va_arg(ap, const char*)) {
        if (!*item)
            continue;
        if (item[0] == '/') {
            path += item + 1;
        } else {
            CString v;
            SYS_LookupFolder(item, &v, nullptr, nullptr);
            path += (const char*)v;
        }
        if (!path.empty() && !FILE_EndsWithSeparator(path.c_str()))
            path += '\\';
    }
    va_end(ap);
    char last = path.empty() ? 0 : path.back();
    DropTrailingSeparator(path);
    *out = path.c_str();
    return last;
}

bool SYS_ScreenSettingsNameFor(const char* programPath, CString* name)
{
    CString part;
    FILE_SplitPath(programPath, nullptr, nullptr, &part, nullptr);
    std::string s = (const char*)part;
    if (s.empty())
        return false;
    // Upper-case the single-byte letters only; trail bytes of double-byte characters stay.
    for (size_t i = 0; i < s.size(); ++i) {
        if (SJIS_IsLeadByte((unsigned char)s[i])) {
            ++i;
            continue;
        }
        if (s[i] >= 'a' && s[i] <= 'z')
            s[i] = (char)(s[i] - 'a' + 'A');
    }
    *name = ("SCREEN_CREATION_" + s).c_str();
    return true;
}

bool SYS_GetScreenSettingsName(CString* name) { return SYS_ScreenSettingsNameFor(ModulePath().c_str(), name); }

LONG SYS_ReadRegistryValue(const char* valueName, void* buffer, DWORD* size, HKEY key)
{
    HKEY k1 = NULL, k2 = NULL;
    LONG status = RegOpenKeyExA(key, kSubkey1, 0, KEY_ALL_ACCESS, &k1);
    if (status == ERROR_SUCCESS) {
        status = RegOpenKeyExA(k1, kSubkey2, 0, KEY_ALL_ACCESS, &k2);
        if (status == ERROR_SUCCESS) {
            status = RegQueryValueExA(k2, valueName, NULL, NULL, static_cast<BYTE*>(buffer), size);
            RegCloseKey(k2);
        }
        RegCloseKey(k1);
    }
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? 0 : (status ? status : 1);
}

void SYS_LoadScreenSettings()
{
    CString name;
    if (!SYS_GetScreenSettingsName(&name))
        return;
    HKEY software = NULL;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_ALL_ACCESS, &software) != ERROR_SUCCESS)
        return;
    unsigned char buffer[SYS_SCREEN_RECORD_SIZE];
    DWORD size = sizeof buffer;
    if (SYS_ReadRegistryValue(name, buffer, &size, software) != 0)
        return;
    if (size == SYS_SCREEN_RECORD_SIZE) {
        memcpy(SYS_ScreenRecord, buffer, SYS_SCREEN_RECORD_SIZE);
    } else if (size == 69) {
        memcpy(SYS_ScreenRecord, buffer, 69);
        SYS_ScreenRecord[69] = 1;
        SYS_ScreenRecord[70] = 1;
    }
}

void SYS_SaveScreenSettings()
{
    CString name;
    if (SYS_GetScreenSettingsName(&name))
        SYS_WriteRegistryValue(name, SYS_ScreenRecord);
}

int SYS_WriteRegistryValue(const char* valueName, const unsigned char* record)
{
    HKEY software = NULL, k1 = NULL, k2 = NULL;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_ALL_ACCESS, &software) != ERROR_SUCCESS)
        return 1;
    LONG status = RegCreateKeyExA(software, kSubkey1, 0, const_cast<char*>("KOVA"), REG_OPTION_NON_VOLATILE,
                                  KEY_ALL_ACCESS, NULL, &k1, NULL);
    if (status == ERROR_SUCCESS) {
        status = RegCreateKeyExA(k1, kSubkey2, 0, const_cast<char*>("KOVA_GIS"), REG_OPTION_NON_VOLATILE,
                                 KEY_ALL_ACCESS, NULL, &k2, NULL);
        if (status == ERROR_SUCCESS) {
            status = RegSetValueExA(k2, valueName, 0, REG_BINARY, record, SYS_SCREEN_RECORD_SIZE);
            RegCloseKey(k2);
        }
        RegCloseKey(k1);
    }
    RegCloseKey(software);
    return status == ERROR_SUCCESS ? 0 : 1;
}

// The datum parameter file "sokuchi.dat": where it lives, reading and writing it, and the
// start-up choice with its messages. The geodesy parses and formats the text.
#include "data/crs_file.h"

#include <windows.h>

#include <cstdio>
#include <string>

#include "sys/sys_gui_thread.h"
#include "sys/msg_box.h"
#include "sys/s_folder.h"
#include "survey3d/crs.h"

namespace {
std::string g_parameterFolder;

void ShowBox(const char* text, UINT type) { MSG_Box(APP_BoxOwner(), text, "測地系設定", type); }
}  // namespace

void CRS_SetParameterFolder(const char* folder) { g_parameterFolder = folder ? folder : ""; }

std::string CRS_GetParameterFilePath()
{
    std::string folder = g_parameterFolder;
    if (folder.empty() && FILE_DataPathFunction) {
        CString path;
        FILE_DataPathFunction("sokuchi.dat", &path);
        if (!path.IsEmpty()) return std::string(path.GetString());
    }
    if (folder.empty()) {
        char path[MAX_PATH];
        DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
        folder.assign(path, n);
        size_t cut = folder.find_last_of("\\/");
        folder = cut == std::string::npos ? std::string(".") : folder.substr(0, cut);
    }
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
    return folder + "sokuchi.dat";
}

int CRS_ReadParameterFile(const char* path)
{
    // Text mode, as the file is written: line ends become '\n'.
    FILE* f = std::fopen(path, "rt");
    if (!f) return 1;
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        text.append(buffer, n);
    std::fclose(f);
    return CRS_ParseParameterText(text.data(), text.size());
}

int CRS_WriteParameterFile(const char* path)
{
    FILE* f = std::fopen(path, "wt");
    if (!f) return 1;
    const std::string text = CRS_FormatParameterText();
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (std::fclose(f) != 0 || !written) return 1;
    return 0;
}

int CRS_LoadAtStartup(const char* path)
{
    CRS_Current.datum = 0;
    CRS_Current.zone = 0;
    CRS_Current.mapScale = 1.0f;
    DWORD attributes = GetFileAttributesA(path);
    int result;
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        result = 1;
        CRS_SetDefaultChoice();
        CRS_WriteParameterFile(path);
        char text[MAX_PATH + 200];
        std::snprintf(text, sizeof text,
                      "測地系の設定ファイル[ %s ]がありません。\n"
                      "JGD2000 12系 縮尺1/500 の既定値で作成しました。",
                      path);
        ShowBox(text, MB_OK | MB_ICONINFORMATION);
    } else {
        result = CRS_ReadParameterFile(path);
        if (result == 2) {
            CRS_SetDefaultChoice();
            CRS_WriteParameterFile(path);
            char text[MAX_PATH + 200];
            std::snprintf(text, sizeof text,
                          "測地系の設定ファイル[ %s ]の内容が正しくありません。\n"
                          "JGD2000 12系 縮尺1/500 の既定値で作り直しました。\n"
                          "測地系と座標系を確認してください。",
                          path);
            ShowBox(text, MB_OK | MB_ICONWARNING);
        }
        // A file that exists but cannot be read (result 1) leaves the values as they are.
    }
    CRS_FormatDatumLabel();
    return result;
}

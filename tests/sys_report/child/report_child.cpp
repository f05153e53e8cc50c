// Helper program of the exception-reporter tests: fails in the way its first argument names,
// inside the program's exception guard, with the report folder given as the second argument.
// Message boxes are logged to <folder>\boxes.txt (caption, 0x01, text, 0x02) and answered OK; the
// report copy dialog answers <folder>\copy.txt. An optional third argument fixes the clock
// (yyyymmddhhmmss).
#include <windows.h>
#include <commdlg.h>
#include <cstdio>
#include <cstring>
#include <string>
#include "sys/diag.h"
#include "sys/diag_report.h"
#include "sys/seh_guard.h"
#include "seams/seams.h"
#include "seams/seams_file.h"

// The hook installers of the program's layers, bottom to top (made by the build).
void TEST_InstallHooks();

namespace {
std::string g_folder;
SYSTEMTIME g_fixedTime;

void Folder(char* out) { snprintf(out, MAX_PATH, "%s", g_folder.c_str()); }

bool g_secondThreadFails = false;
DWORD WINAPI FailingWorker(void*);

int WINAPI LogBox(HWND, LPCSTR text, LPCSTR caption, UINT)
{
    if (g_secondThreadFails) {
        // While the first report is up, a second thread fails in a guarded call of its own.
        g_secondThreadFails = false;
        HANDLE t = CreateThread(NULL, 0, FailingWorker, NULL, 0, NULL);
        WaitForSingleObject(t, 300);
        CloseHandle(t);
    }
    FILE* f = fopen((g_folder + "\\boxes.txt").c_str(), "ab");
    if (f) {
        fprintf(f, "%s\x01%s\x02", caption ? caption : "", text ? text : "");
        fclose(f);
    }
    return IDOK;
}

BOOL WINAPI ChooseCopy(LPOPENFILENAMEA ofn)
{
    snprintf(ofn->lpstrFile, ofn->nMaxFile, "%s\\copy.txt", g_folder.c_str());
    return TRUE;
}

void WINAPI FixedTime(LPSYSTEMTIME t) { *t = g_fixedTime; }

__attribute__((noinline)) void CrashByAccessViolation()
{
    *(volatile int*)16 = 1;
}

__attribute__((noinline)) void EndByFatalError()
{
    DIAG_RaiseFatal("子プロセスの致命的エラー", "詳細の行");
}

volatile double g_zero = 0.0;
volatile double g_result;
__attribute__((noinline)) void TrapOnZeroDivide()
{
    DIAG_SetupGuiFp();
    g_result = 1.0 / g_zero;
}

__attribute__((noinline)) void RaiseUnknownCode()
{
    RaiseException(0xE0000123, 0, 0, NULL);
}

DWORD WINAPI FailingWorker(void*)
{
    SEH_Guard([] { CrashByAccessViolation(); }, DIAG_GuardFilter);
    return 0;
}

__attribute__((noinline)) int Recurse(int depth)
{
    volatile char pad[4096];
    pad[0] = (char)depth;
    return Recurse(depth + 1) + pad[0];
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 90;
    TEST_InstallHooks();
    const std::string kind = argv[1];
    g_folder = argv[2];
    SEAM_MessageBoxA = LogBox;
    SEAM_GetSaveFileNameA = ChooseCopy;
    if (argc > 3 && strlen(argv[3]) == 14) {
        int y, mo, d, h, mi, s;
        sscanf(argv[3], "%4d%2d%2d%2d%2d%2d", &y, &mo, &d, &h, &mi, &s);
        g_fixedTime = SYSTEMTIME{(WORD)y, (WORD)mo, 0, (WORD)d, (WORD)h, (WORD)mi, (WORD)s, 0};
        SEAM_GetLocalTime = FixedTime;
    }
    g_secondThreadFails = kind == "twothreads";
    DIAG_ReportFolderCallback = kind == "nocallback" ? nullptr : Folder;
    SEH_Guard(
        [&] {
            if (kind == "av" || kind == "nocallback" || kind == "twothreads")
                CrashByAccessViolation();
            else if (kind == "fatal")
                EndByFatalError();
            else if (kind == "fp")
                TrapOnZeroDivide();
            else if (kind == "unknown")
                RaiseUnknownCode();
            else if (kind == "stack")
                Recurse(0);
        },
        DIAG_GuardFilter);
    return 91;
}

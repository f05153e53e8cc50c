/*
 * Starts a program, waits for it within the limit and folds the outcome into one int; a child that
 * outlasts the wait is ended here.
 */
#include "support/child_process.h"
#include <windows.h>
#include <vector>

int RunChild(const std::string& commandLine, unsigned timeoutMs)
{
    // CreateProcessA takes a non-const buffer, hence the terminated copy.
    std::vector<char> cmd(commandLine.begin(), commandLine.end());
    cmd.push_back(0);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(NULL, cmd.data(), NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi))
        return -1;
    int result = -1;
    if (WaitForSingleObject(pi.hProcess, timeoutMs) == WAIT_OBJECT_0) {
        DWORD code = 0;
        GetExitCodeProcess(pi.hProcess, &code);
        result = (int)code;
    } else {
        TerminateProcess(pi.hProcess, 1);
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return result;
}

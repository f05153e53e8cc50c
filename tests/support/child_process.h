// Runs a helper program from the test's bin folder and returns its exit code (-1 when it
// could not be started or did not end within the time-out).
#pragma once
#include <string>

int RunChild(const std::string& commandLine, unsigned timeoutMs = 20000);

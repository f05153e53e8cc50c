// Entry point of the program.
#include <windows.h>
#include "app/app_shell.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show)
{
    return APP_WinMainBody(instance, previous, commandLine, show);
}

#include "CConsoleOutput.h"

#if defined(_WIN32)
#include <windows.h>

#include <cstdio>

namespace {
bool Leads(DWORD which)
{
    HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}
} // namespace

bool CConsoleOutput::Attach()
{
    // Redirected output (a script's pipe or file) and a console program's
    // start (Wine's from a terminal) are kept as they are.
    if (Leads(STD_OUTPUT_HANDLE) && Leads(STD_ERROR_HANDLE))
        return true;
    if (!AttachConsole(ATTACH_PARENT_PROCESS))
        return false;
    bool attached = true;
    if (!Leads(STD_OUTPUT_HANDLE))
        attached = std::freopen("CONOUT$", "w", stdout) != nullptr;
    if (!Leads(STD_ERROR_HANDLE))
        attached = std::freopen("CONOUT$", "w", stderr) != nullptr && attached;
    return attached;
}
#else
bool CConsoleOutput::Attach() { return true; }
#endif

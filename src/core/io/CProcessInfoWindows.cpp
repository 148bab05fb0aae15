#include "CProcessInfo.h"

#include <windows.h>

long CProcessInfo::CurrentId() { return static_cast<long>(GetCurrentProcessId()); }

bool CProcessInfo::IsRunning(long pid)
{
    if (pid <= 0 || pid == CurrentId())
        return true;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    if (process == nullptr) {
        // No process has this id; any other failure (another user's
        // process: access denied) counts as running.
        return GetLastError() != ERROR_INVALID_PARAMETER;
    }
    // An ended process whose handle someone still holds opens too; it no
    // longer runs once its handle is signalled.
    const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return running;
}

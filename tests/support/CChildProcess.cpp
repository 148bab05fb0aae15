/*
 * Implements CChildProcess for each platform. On Windows a command-interpreter process is created
 * suspended, so it stays alive until it is terminated, and its handle is kept. Elsewhere a forked
 * child sleeps in pause. The destructor kills the child and waits for it, and EndedId starts a
 * process, lets it end and reaps or closes it before returning its id.
 */
#include "CChildProcess.h"

#if defined(_WIN32)
#include <windows.h>

#include <string>

namespace {
// A process of the system's command interpreter, held before its first
// instruction: it runs (has not ended) until it is terminated.
PROCESS_INFORMATION StartHeld()
{
    wchar_t path[MAX_PATH] = {};
    GetSystemDirectoryW(path, MAX_PATH);
    std::wstring command = std::wstring(L"\"") + path + L"\\cmd.exe\" /c exit 0";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // Suspended, the process never runs its command. On failure a zeroed structure is returned,
    // and callers check hProcess.
    if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, CREATE_SUSPENDED | CREATE_NO_WINDOW, nullptr,
                        nullptr, &startup, &info))
        return PROCESS_INFORMATION{};
    return info;
}
} // namespace

CChildProcess::CChildProcess()
{
    const PROCESS_INFORMATION info = StartHeld();
    if (info.hProcess == nullptr)
        return;
    CloseHandle(info.hThread);
    m_Id = static_cast<long>(info.dwProcessId);
    m_Handle = info.hProcess;
}

CChildProcess::~CChildProcess()
{
    if (m_Handle == nullptr)
        return;
    TerminateProcess(static_cast<HANDLE>(m_Handle), 1);
    WaitForSingleObject(static_cast<HANDLE>(m_Handle), INFINITE);
    CloseHandle(static_cast<HANDLE>(m_Handle));
}

long CChildProcess::EndedId()
{
    const PROCESS_INFORMATION info = StartHeld();
    if (info.hProcess == nullptr)
        return -1;
    CloseHandle(info.hThread);
    TerminateProcess(info.hProcess, 0);
    WaitForSingleObject(info.hProcess, INFINITE);
    CloseHandle(info.hProcess);
    return static_cast<long>(info.dwProcessId);
}

#else
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

CChildProcess::CChildProcess()
{
    const pid_t pid = fork();
    if (pid == 0) {
        pause();
        _exit(0);
    }
    m_Id = static_cast<long>(pid);
}

CChildProcess::~CChildProcess()
{
    // A failed fork leaves -1, so nothing is killed or waited for.
    if (m_Id <= 0)
        return;
    kill(static_cast<pid_t>(m_Id), SIGKILL);
    int status = 0;
    waitpid(static_cast<pid_t>(m_Id), &status, 0);
}

long CChildProcess::EndedId()
{
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    int status = 0;
    // Waiting reaps the child, so the returned id no longer names a live or zombie process.
    waitpid(child, &status, 0);
    return static_cast<long>(child);
}
#endif

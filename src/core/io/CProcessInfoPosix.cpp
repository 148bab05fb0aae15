#include "CProcessInfo.h"

#include <cerrno>
#include <fstream>
#include <signal.h>
#include <string>
#include <unistd.h>

long CProcessInfo::CurrentId() { return static_cast<long>(getpid()); }

bool CProcessInfo::IsRunning(long pid)
{
    if (pid <= 0 || pid == CurrentId())
        return true;
    if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
        return false;
#if defined(__linux__)
    // A process that was killed but not yet waited for still answers; it
    // runs no more.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (std::getline(stat, line)) {
        const std::size_t close = line.rfind(')');
        if (close != std::string::npos && close + 2 < line.size() && (line[close + 2] == 'Z' || line[close + 2] == 'X'))
            return false;
    }
#endif
    return true;
}

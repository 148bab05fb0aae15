/*
 * Deletes the temporary files that interrupted saves leave in one folder, but only those whose
 * writing process no longer runs. ProcessOf reads the process id from the file name, IsRunning
 * asks CProcessInfo, and Remove applies both to each entry of a non-recursive listing.
 */
#include "CStaleTemps.h"

#include "CProcessInfo.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

long CStaleTemps::ProcessOf(const std::string& name)
{
    // "." NAME ".zelka-" PID "-" N ".tmp"
    const std::string mark = ".zelka-", tail = ".tmp";
    // The shortest valid name is a dot, the mark, three characters (one pid digit, the dash and
    // one counter digit) and the tail.
    if (name.size() < 1 + mark.size() + 3 + tail.size() || name[0] != '.' ||
        name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
        return -1;
    const std::size_t at = name.rfind(mark);
    // rfind takes the last mark. An `at` of 0 means NAME is empty.
    if (at == std::string::npos || at == 0)
        return -1;
    const std::string rest = name.substr(at + mark.size(), name.size() - tail.size() - at - mark.size());
    const std::size_t dash = rest.find('-');
    // Nine pid digits at most, so the value fits a long. The counter after the dash must not be
    // empty. For example, ".a.dat.zelka-1234-7.tmp" gives rest "1234-7", dash 4 and pid 1234.
    if (dash == std::string::npos || dash == 0 || dash > 9 || dash + 1 == rest.size())
        return -1;
    long pid = 0;
    // The counter's digits are checked but not kept.
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const char c = rest[i];
        if (i == dash)
            continue;
        if (c < '0' || c > '9')
            return -1;
        if (i < dash)
            pid = pid * 10 + (c - '0');
    }
    return pid;
}

bool CStaleTemps::IsRunning(long pid) { return CProcessInfo::IsRunning(pid); }

std::vector<std::string> CStaleTemps::Remove(const std::string& folder)
{
    std::vector<std::string> removed;
    std::error_code ec;
    fs::directory_iterator it(fs::u8path(folder.empty() ? "." : folder), ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().u8string();
        const long pid = ProcessOf(name);
        if (pid < 0 || IsRunning(pid))
            continue;
        std::error_code kind;
        // Only regular files are deleted; a symlink is kept even when its name matches. A failed
        // removal is left out of the returned list.
        if (!it->is_regular_file(kind) || it->is_symlink(kind))
            continue;
        std::error_code gone;
        if (fs::remove(it->path(), gone))
            removed.push_back(it->path().u8string());
    }
    return removed;
}

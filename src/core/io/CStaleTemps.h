#pragma once

#include <string>
#include <vector>

// The temporary files of saves that never finished. A save writes
// ".NAME.zelka-PID-N.tmp" beside the file it replaces and renames it into
// place; a process killed in between leaves it behind. Such a file is
// removed once the process named in it is gone (its data is in the file's
// backup or was never put in place); the files of running processes, this
// one's included, are left alone.
class CStaleTemps {
public:
    // Removes the stale temporary files in folder (not below it); returns
    // the paths removed.
    static std::vector<std::string> Remove(const std::string& folder);
    // The process id in a temporary file's name, -1 when the name is not
    // one of them.
    static long ProcessOf(const std::string& name);
    // Whether a process with this id is running (true when it cannot be
    // told).
    static bool IsRunning(long pid);
};

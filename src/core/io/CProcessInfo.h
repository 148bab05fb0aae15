#pragma once

// What the program knows of processes: its own id, and whether another one
// still runs (the owners of temporary files and of recovery data). One
// source per system: CProcessInfoPosix.cpp, CProcessInfoWindows.cpp.
class CProcessInfo {
public:
    // This process's id.
    static long CurrentId();
    // Whether a process with this id runs; true when it cannot be told
    // (another user's process, an id of 0 or below), so that nothing of a
    // live process is ever taken.
    static bool IsRunning(long pid);
};

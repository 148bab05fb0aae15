#pragma once

// Processes for tests of what the program does with other processes' files:
// the id of one that has ended, and one that runs until the object goes.
class CChildProcess {
public:
    // Starts a process that waits until this object is destroyed.
    CChildProcess();
    ~CChildProcess();
    CChildProcess(const CChildProcess&) = delete;
    CChildProcess& operator=(const CChildProcess&) = delete;

    long Id() const { return m_Id; }

    // The id of a process that has ended (and whose last handle is closed).
    static long EndedId();

private:
    long m_Id = -1;
    [[maybe_unused]] void* m_Handle = nullptr; // the process's handle where the system has one
};

#pragma once

#include <sstream>
#include <string>

// Keeps the trace lines of the code under measurement out of the benchmark
// report while it lives.
class CBenchQuiet {
public:
    CBenchQuiet();
    ~CBenchQuiet();
    CBenchQuiet(const CBenchQuiet&) = delete;
    CBenchQuiet& operator=(const CBenchQuiet&) = delete;

    // Drops what was written so far (long loops would otherwise collect it).
    void Clear() { m_Sink.str(std::string()); }

private:
    std::ostringstream m_Sink;
};

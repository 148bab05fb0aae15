#pragma once

#include "IPrompts.h"

#include <sstream>
#include <string>

// Keeps messages and trace lines of the code under measurement out of the
// benchmark report while it lives.
class CBenchQuiet : public IPrompts {
public:
    CBenchQuiet();
    ~CBenchQuiet() override;

    void Message(const std::string&) override {}
    void Error(const std::string&) override {}
    bool YesNo(const std::string&) override { return false; }
    // Drops what was written so far (long loops would otherwise collect it).
    void Clear() { m_Sink.str(std::string()); }

private:
    std::ostringstream m_Sink;
};

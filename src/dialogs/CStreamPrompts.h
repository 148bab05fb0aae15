#pragma once

#include "IPrompts.h"

#include <ostream>

// Prompts for batch use: every message becomes one "warning: " or "error: "
// line on a stream; questions get a fixed answer.
class CStreamPrompts : public IPrompts {
public:
    explicit CStreamPrompts(std::ostream& out, bool yesAnswer = false) : m_Out(out), m_YesAnswer(yesAnswer) {}

    void Message(const std::string& text) override;
    void Error(const std::string& text) override;
    bool YesNo(const std::string& text) override;

    void SetYesAnswer(bool yes) { m_YesAnswer = yes; }

private:
    std::ostream& m_Out;
    bool m_YesAnswer;
};

#pragma once

#include "IPrompts.h"

#include <cstddef>
#include <string>
#include <vector>

// Gathers what the readers say about one file while it loads (section size
// mismatches, data that ends early, bytes no model took) and, when the load
// is over, writes each line to the output window and shows them together in
// one message box that names the file. Questions and editors go on to the
// prompts that were installed before.
class CLoadWarnings : public IPrompts {
public:
    explicit CLoadWarnings(std::string path);
    ~CLoadWarnings() override;
    CLoadWarnings(const CLoadWarnings&) = delete;
    CLoadWarnings& operator=(const CLoadWarnings&) = delete;

    void Add(const std::string& line) { m_Lines.push_back(line); }
    // The load failed and says so itself: what was gathered is shown as
    // the readers meant it, one box each.
    void Discard();

    void Message(const std::string& text) override { Add(text); }
    void Error(const std::string& text) override { Add(text); }
    bool YesNo(const std::string& text) override { return m_Previous->YesNo(text); }
    bool EditPoint(CVertex& point, double& x, double& y, double& z) override
    {
        return m_Previous->EditPoint(point, x, y, z);
    }
    bool EditBlock(CM3dInfo& block, double& x, double& y, double& z) override
    {
        return m_Previous->EditBlock(block, x, y, z);
    }
    int ChooseFromList(const std::string& title, const std::vector<std::string>& items, int initial) override
    {
        return m_Previous->ChooseFromList(title, items, initial);
    }

private:
    void Restore();

    std::string m_Path;
    IPrompts* m_Previous;
    std::vector<std::string> m_Lines;
    bool m_Installed = true;
};

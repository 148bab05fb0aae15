#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Gathers what the readers report about one file while it loads (section
// size mismatches, data that ends early, bytes no model took) and, when the
// load is over, writes each line to the output window and shows them
// together in one message box that names the file.
class CLoadWarnings {
public:
    explicit CLoadWarnings(std::string path) : m_Path(std::move(path)) {}
    ~CLoadWarnings();
    CLoadWarnings(const CLoadWarnings&) = delete;
    CLoadWarnings& operator=(const CLoadWarnings&) = delete;

    void Add(const std::string& line) { m_Lines.push_back(line); }
    // The load failed and says so itself: what was gathered is shown as
    // the readers meant it, one box each.
    void Discard();

private:
    std::string m_Path;
    std::vector<std::string> m_Lines;
};

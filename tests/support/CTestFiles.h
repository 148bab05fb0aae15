#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Temporary folders, files and runs of the command-line tool for tests.
class CTestFiles {
public:
    // A fresh empty folder under the system's temporary folder, removed when
    // the object goes.
    CTestFiles();
    ~CTestFiles();

    const std::string& Dir() const { return m_Dir; }
    std::string Path(const std::string& name) const { return m_Dir + "/" + name; }

    static std::vector<std::uint8_t> Read(const std::string& path);
    static void Write(const std::string& path, const std::vector<std::uint8_t>& data);

    // Runs the zelka tool with arguments; returns its exit status and
    // collects standard output and error.
    static int RunCli(const std::string& args, std::string* out = nullptr, std::string* err = nullptr);

    // A synthetic game directory of the given size, generated once per test
    // program run and shared between tests.
    static const std::string& SharedGame(bool large = false);

private:
    std::string m_Dir;
};

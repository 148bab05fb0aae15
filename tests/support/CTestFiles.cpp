/*
 * Gives tests a private temporary folder per object, byte-level reads and writes that throw on
 * failure, and runs of the command-line tool through the system shell with their output captured
 * in temporary files. It also builds a synthetic game directory once per size and shares it.
 * Folder and capture names join the process id with a per-process counter, so names in one process
 * never repeat and parallel test processes stay apart. SharedGame keeps its folders alive in
 * static holders, so they are removed only when the program ends.
 */
#include "CTestFiles.h"

#include "CFileIO.h"
#include "CSynthGame.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// Counts the folders made in this process; with a process id of 4242 the names run
// zelka-test-4242-0, zelka-test-4242-1 and so on.
std::atomic<int> g_counter{0};

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
} // namespace

CTestFiles::CTestFiles()
{
    fs::path base =
        fs::temp_directory_path() / ("zelka-test-" + std::to_string(getpid()) + "-" + std::to_string(g_counter++));
    // Clears anything left under the same name, so the folder always starts empty.
    fs::remove_all(base);
    fs::create_directories(base);
    m_Dir = base.string();
}

CTestFiles::~CTestFiles()
{
    // Errors are collected and not thrown, because a destructor must not throw and removal should
    // go on past entries it cannot change.
    std::error_code ec;
    // Make read-only folders of fault tests removable again.
    for (auto it = fs::recursive_directory_iterator(m_Dir, ec); it != fs::recursive_directory_iterator();
         it.increment(ec))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    // The iterator covers only the folder's contents, so the folder itself gets owner rights here.
    fs::permissions(m_Dir, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(m_Dir, ec);
}

std::vector<std::uint8_t> CTestFiles::Read(const std::string& path)
{
    std::vector<std::uint8_t> data;
    if (!CFileIO::ReadAll(path, data))
        throw std::runtime_error("cannot read " + path);
    return data;
}

void CTestFiles::Write(const std::string& path, const std::vector<std::uint8_t>& data)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

int CTestFiles::RunCli(const std::string& args, std::string* out, std::string* err)
{
    static std::atomic<int> runs{0};
    std::string base =
        (fs::temp_directory_path() / ("zelka-cli-" + std::to_string(getpid()) + "-" + std::to_string(runs++))).string();
#if defined(_WIN32)
    // cmd.exe takes away the outer pair of quotes of the whole line.
    std::string cmd =
        std::string("\"\"") + ZELKA_CLI_PATH + "\" " + args + " >\"" + base + ".out\" 2>\"" + base + ".err\"\"";
#else
    std::string cmd = std::string("'") + ZELKA_CLI_PATH + "' " + args + " >'" + base + ".out' 2>'" + base + ".err'";
#endif
    // The shell's redirections write the tool's output to base.out and base.err. Both files are
    // read when asked for and then deleted either way.
    int status = std::system(cmd.c_str());
    if (out)
        *out = ReadText(base + ".out");
    if (err)
        *err = ReadText(base + ".err");
    std::remove((base + ".out").c_str());
    std::remove((base + ".err").c_str());
    // -1 means the shell could not be run. Otherwise, on POSIX, the raw status packs the exit
    // code, which WEXITSTATUS takes out.
    if (status == -1)
        return -1;
#if defined(_WIN32)
    return status;
#else
    return WEXITSTATUS(status);
#endif
}

const std::string& CTestFiles::SharedGame(bool large)
{
    // Keyed by size, so the small and the large game are each generated at most once. A failed
    // generation throws before anything is cached, so its holder removes the half-written folder
    // and the next call tries again.
    static std::map<bool, std::string> dirs;
    static std::map<bool, std::unique_ptr<CTestFiles>> holders;
    auto it = dirs.find(large);
    if (it != dirs.end())
        return it->second;
    auto holder = std::make_unique<CTestFiles>();
    std::string error;
    if (!CSynthGame::Write(holder->Dir(), "Demo", large ? CSynthModels::Size::Large : CSynthModels::Size::Small,
                           nullptr, &error))
        throw std::runtime_error(error);
    dirs[large] = holder->Dir();
    // The holder lives until static destruction, so the shared folder stays for the whole test
    // program.
    holders[large] = std::move(holder);
    return dirs[large];
}

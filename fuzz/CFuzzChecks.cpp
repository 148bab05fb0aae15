/*
 * Gives the fuzz targets shared helpers: silencing the core services' output, aborting with a
 * located message when two reads disagree, and reading and writing files in a per-process
 * temporary folder. Failures end in std::abort, so the fuzzer records them as findings. Quiet and
 * TempDir keep function-local statics, so repeated calls reuse one stream, one set of settings and
 * one folder.
 */
#include "CFuzzChecks.h"

#include "CCoreServices.h"
#include "CMemorySettings.h"
#include "CProcessInfo.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <streambuf>

namespace {
// Accepts and drops every character; overflow returns c rather than EOF and xsputn reports all n
// as written, so the stream never enters a failed state.
class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};
} // namespace

void CFuzzChecks::Quiet()
{
    // The statics keep the settings and stream alive after Quiet returns, since CCoreServices is
    // handed pointers to them; repeated calls install the same objects again.
    static CMemorySettings settings;
    static NullBuffer buffer;
    static std::ostream out(&buffer);
    CCoreServices::SetSettings(&settings);
    CCoreServices::SetOut(&out);
}

void CFuzzChecks::SameBytes(const std::vector<std::uint8_t>& first, const std::vector<std::uint8_t>& second,
                            const char* what)
{
    if (first == second)
        return;
    // at stops at the first differing index, or at the shorter size when one vector is a prefix of
    // the other.
    std::size_t at = 0;
    while (at < first.size() && at < second.size() && first[at] == second[at])
        ++at;
    std::fprintf(stderr, "%s: the second read differs from the first (sizes %zu and %zu, first difference at %zu)\n",
                 what, first.size(), second.size(), at);
    std::abort();
}

void CFuzzChecks::SameTree(const std::string& first, const std::string& second, const char* what)
{
    if (first == second)
        return;
    // line counts the newlines passed before the difference; for example, "a\nbc" and "a\nbd" stop
    // with at=3 and line=2.
    std::size_t line = 1, at = 0;
    while (at < first.size() && at < second.size() && first[at] == second[at])
        if (first[at++] == '\n')
            ++line;
    auto LineAt = [at](const std::string& text) {
        // Takes the whole line that holds position at: in that example rfind finds the newline at
        // 1, so from=2 and the lines print as "bc" and "bd"; with at at 0 or no earlier newline,
        // the line starts at the text's beginning.
        std::size_t from = text.rfind('\n', at == 0 ? 0 : at - 1);
        from = from == std::string::npos || at == 0 ? 0 : from + 1;
        return text.substr(from, text.find('\n', from) - from);
    };
    std::fprintf(stderr, "%s: the tree of the second read differs at line %zu:\n  %s\n  %s\n", what, line,
                 LineAt(first).c_str(), LineAt(second).c_str());
    std::abort();
}

namespace {
struct TempFolder {
    std::string path;
    TempFolder()
    {
#if defined(_WIN32)
        // No mkdtemp: a name of this process's own.
        const auto dir =
            std::filesystem::temp_directory_path() /
            ("zelka-fuzz-" + std::to_string(CProcessInfo::CurrentId()) + "-" + std::to_string(std::rand()));
        std::error_code ec;
        if (!std::filesystem::create_directory(dir, ec)) {
            std::fprintf(stderr, "cannot make %s\n", dir.string().c_str());
            std::abort();
        }
        path = dir.string();
#else
        // mkdtemp replaces the trailing XXXXXX in a writable, NUL-terminated copy of the pattern
        // and creates the folder.
        std::string pattern = (std::filesystem::temp_directory_path() / "zelka-fuzz-XXXXXX").string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (!mkdtemp(name.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        path = name.data();
#endif
    }
    ~TempFolder()
    {
        std::error_code ec;
        // The error_code overload keeps the destructor from throwing during program exit.
        std::filesystem::remove_all(path, ec);
    }
};
} // namespace

const std::string& CFuzzChecks::TempDir()
{
    // Made on the first call and removed, with its contents, when statics are destroyed at program
    // exit.
    static TempFolder folder;
    return folder.path;
}

void CFuzzChecks::WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // Skipping fwrite when size is zero still leaves an empty file; fclose is checked because
    // buffered data may only fail to reach the file then.
    if (!f || (size && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::abort();
    }
}

std::vector<std::uint8_t> CFuzzChecks::ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A path that cannot be opened leaves the stream failed, so the iterators compare equal and
    // the vector is empty; the extra parentheses stop the declaration from parsing as a function.
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

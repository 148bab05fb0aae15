#include "CFuzzChecks.h"

#include "CCoreServices.h"
#include "CMemorySettings.h"
#include "IPrompts.h"

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <streambuf>

namespace {
class SilentPrompts : public IPrompts {
public:
    void Message(const std::string&) override {}
    void Error(const std::string&) override {}
    bool YesNo(const std::string&) override { return true; }
};

class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};
} // namespace

void CFuzzChecks::Quiet()
{
    static SilentPrompts prompts;
    static CMemorySettings settings;
    static NullBuffer buffer;
    static std::ostream out(&buffer);
    CCoreServices::SetPrompts(&prompts);
    CCoreServices::SetSettings(&settings);
    CCoreServices::SetOut(&out);
}

void CFuzzChecks::SameBytes(const std::vector<std::uint8_t>& first, const std::vector<std::uint8_t>& second,
                            const char* what)
{
    if (first == second)
        return;
    std::size_t at = 0;
    while (at < first.size() && at < second.size() && first[at] == second[at])
        ++at;
    std::fprintf(stderr, "%s: the second read differs from the first (sizes %zu and %zu, first difference at %zu)\n",
                 what, first.size(), second.size(), at);
    std::abort();
}

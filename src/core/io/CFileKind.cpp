#include "CFileKind.h"

#include "CText.h"

namespace {
bool EndsWithNoCase(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && CText::EqualsNoCase(s.substr(s.size() - tail.size()), tail);
}
} // namespace

bool CFileKind::IsKeepPath(const std::string& path) { return CText::FileNameContains(path, "_Keep"); }

CFileKind::Kind CFileKind::FromPath(const std::string& path)
{
    if (IsKeepPath(path))
        return Keep;
    std::string name = CText::FileName(path);
    if (EndsWithNoCase(name, ".bfa"))
        return Archive;
    if (EndsWithNoCase(name, ".lap"))
        return Lap;
    if (EndsWithNoCase(name, ".dam"))
        return Damage;
    return BigFile;
}

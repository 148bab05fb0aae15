#include "CFileKind.h"

#include "CText.h"

namespace {
bool EndsWithNoCase(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && CText::EqualsNoCase(s.substr(s.size() - tail.size()), tail);
}
} // namespace

bool CFileKind::IsKeepPath(const std::string& path)
{
    // Windows and the game open a file whatever the letter case of its
    // name, so "DEMO_KEEP.BFP" is as much a keep file as "Demo_Keep.bfp".
    return CText::ToLower(CText::FileName(path)).find("_keep") != std::string::npos;
}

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

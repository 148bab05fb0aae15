/*
 * Tells a game file's kind from its name, then checks a keep-named file's first bytes. HoldsModels
 * looks for the model magic at offset 0, or after a non-zero four-byte lead word. ForReading
 * combines the two so that a keep-named file holding models is read as a big file, with a note.
 */
#include "CFileKind.h"

#include "CNativeFile.h"
#include "CText.h"

#include <cstdio>
#include <cstring>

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
    // The keep test comes before the extensions, so "Track_keep.lap" is a keep file, not a lap
    // file.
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

bool CFileKind::HoldsModels(const unsigned char* head, std::size_t size)
{
    static const unsigned char kMagic[4] = {0x4D, 0x33, 0x44, 0x00};
    // Fewer than 4 bytes can hold neither form, and fewer than 8 cannot hold the lead-word form.
    if (size >= 4 && std::memcmp(head, kMagic, 4) == 0)
        return true;
    // A lead word is never 0 in front of a model.
    const bool lead = size >= 8 && (head[0] | head[1] | head[2] | head[3]) != 0;
    return lead && std::memcmp(head + 4, kMagic, 4) == 0;
}

bool CFileKind::HoldsModels(const std::string& path)
{
    std::FILE* file = CNativeFile::Open(path, "rb");
    if (!file)
        return false;
    // Zeroed so a short file leaves no stale bytes; only the got bytes are checked anyway.
    unsigned char head[8] = {};
    const std::size_t got = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    return HoldsModels(head, got);
}

CFileKind::Kind CFileKind::ForReading(const std::string& path, std::string* note)
{
    const Kind kind = FromPath(path);
    // Only keep-named files are checked against their bytes; an unreadable one keeps its name's
    // kind.
    if (kind != Keep || !HoldsModels(path))
        return kind;
    if (note)
        *note = ModelsInKeepNameText(path);
    return BigFile;
}

std::string CFileKind::ModelsInKeepNameText(const std::string& path)
{
    return path + " is named as a keep file but holds models: it is read and written as a big file";
}

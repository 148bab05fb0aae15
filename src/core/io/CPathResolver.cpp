/*
 * Converts the game's backslash paths to the platform's separator and back for display, and
 * repairs a path whose folder or file names differ from the disk only in letter case. Resolve
 * keeps each component that exists as written and otherwise scans its parent folder for a
 * case-insensitive match.
 */
#include "CPathResolver.h"

#include "CText.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {
// path with every `from` made the system's separator, on a system whose
// separator is not `from`.
std::string WithSystemSeparator(std::string path, char from)
{
    // On a system whose separator is '\', ToNative changes nothing and ForDisplay turns '/' into
    // '\'. Elsewhere ForDisplay changes nothing and ToNative turns "Data\Tex.bfa" into
    // "Data/Tex.bfa".
    if (fs::path::preferred_separator != from)
        for (char& c : path)
            if (c == from)
                c = static_cast<char>(fs::path::preferred_separator);
    return path;
}
} // namespace

std::string CPathResolver::ToNative(const std::string& path) { return WithSystemSeparator(path, '\\'); }

std::string CPathResolver::ForDisplay(const std::string& path) { return WithSystemSeparator(path, '/'); }

std::string CPathResolver::Resolve(const std::string& path)
{
    std::error_code ec;
    // An empty or existing path is returned at once, so the folders are only scanned for a missing
    // one; ec keeps exists from throwing.
    if (path.empty() || fs::exists(fs::u8path(path), ec))
        return path;
    fs::path p = fs::u8path(path);
    fs::path current = p.root_path();
    fs::path rest = p.relative_path();
    if (current.empty())
        current = ".";
    bool relative = p.root_path().empty();
    // A relative path is built from empty, so "data/x" does not come back as "./data/x"; the scan
    // uses "." instead.
    fs::path built = relative ? fs::path() : current;
    for (const fs::path& part : rest) {
        fs::path base = built.empty() ? fs::path(".") : built;
        fs::path exact = built / part;
        if (fs::exists(exact, ec)) {
            built = exact;
            continue;
        }
        bool found = false;
        std::string want = part.u8string();
        // The first case-insensitive match wins. A folder that cannot be listed sets ec and ends
        // the loop unmatched. For example, "DATA/tex.bfa" with "Data/TEX.BFA" on disk resolves to
        // "Data/TEX.BFA".
        for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
            std::string name = it->path().filename().u8string();
            if (CText::EqualsNoCase(name, want)) {
                built = built / it->path().filename();
                found = true;
                break;
            }
        }
        if (!found)
            return path;
    }
    return built.u8string();
}

#pragma once

#include <string>

// Turns a path built with backslashes (the game's own way of writing paths)
// into a path of this platform, and finds it when the folders of a game
// directory copied from Windows differ in letter case.
class CPathResolver {
public:
    // Backslashes become the platform's separator.
    static std::string ToNative(const std::string& path);
    // When path does not exist, looks each component up without regard to
    // case, from the first that does not exist on; returns the path found,
    // or path unchanged when some component has no match.
    static std::string Resolve(const std::string& path);
    // The path as the system shows paths: on Windows every '/' becomes
    // '\' (a folder given with '\' and file names joined with '/' would
    // show both); elsewhere it is unchanged.
    static std::string ForDisplay(const std::string& path);
    // ToNative then Resolve.
    static std::string Map(const std::string& path) { return Resolve(ToNative(path)); }
};

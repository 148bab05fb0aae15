#pragma once

#include <string>

// Which kind of game file a path names, told from its file name.
class CFileKind {
public:
    enum Kind { BigFile, Keep, Archive, Lap, Damage };

    // "_Keep" in the file name (not in a folder, in any letter case) makes a
    // keep file; the extensions .bfa, .lap and .dam (any case) an archive, a
    // lap file and a damage file; anything else is a big file or bare model.
    static Kind FromPath(const std::string& path);
    static bool IsKeepPath(const std::string& path);
};

#pragma once

#include <cstddef>
#include <string>

// Which kind of game file a path names, told from its file name, and what a
// file's first bytes say against it.
class CFileKind {
public:
    enum Kind { BigFile, Keep, Archive, Lap, Damage };

    // "_Keep" in the file name (not in a folder, in any letter case) makes a
    // keep file; the extensions .bfa, .lap and .dam (any case) an archive, a
    // lap file and a damage file; anything else is a big file or bare model.
    static Kind FromPath(const std::string& path);
    static bool IsKeepPath(const std::string& path);

    // Whether the file's first bytes are those of models: a bare model's
    // magic at its start, or a big file's first lead word followed by it.
    // A keep file never starts so. False when the file cannot be read.
    static bool HoldsModels(const std::string& path);
    static bool HoldsModels(const unsigned char* head, std::size_t size);

    // The kind to read a file of one document or command as: its name's,
    // except that models in a file named as a keep file (a track called
    // "Castle_keep") are read as the big file they are. When name and bytes
    // disagree so, note says it (else it is left alone).
    static Kind ForReading(const std::string& path, std::string* note = nullptr);

    // The note's text.
    static std::string ModelsInKeepNameText(const std::string& path);
};

#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Puts new contents over a set of existing files, as the editor's Save Track
// does: a file whose new bytes equal what is on disk is left alone (nothing
// written, no backup); every other one is written in full to a temporary file
// beside it and its old contents kept in "ZelkaEditor Backups"
// (CFileBackups), and only when all of that worked are they renamed into
// place, one right after the other. A failure before the renames replaces
// nothing and removes the backups this set made.
class CFileSetWriter {
public:
    struct File {
        std::string path;
        std::vector<std::uint8_t> bytes;
        bool changed = false; // the new bytes differ from those on disk
        bool placed = false;  // renamed into place
        std::string backupPath;
        std::string backupMessage; // what the backup unit says of it
    };

    CFileSetWriter();
    ~CFileSetWriter();
    CFileSetWriter(const CFileSetWriter&) = delete;
    CFileSetWriter& operator=(const CFileSetWriter&) = delete;

    void Add(const std::string& path, std::vector<std::uint8_t> bytes);

    // False with the reason when a file could not be replaced; Files() then
    // tells which were (only when the failure came during the renames).
    bool Write(std::string* error);

    const std::vector<File>& Files() const { return m_Files; }

private:
    std::vector<File> m_Files;
};

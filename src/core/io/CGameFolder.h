#pragma once

#include <string>

// Where the game keeps its files, below its install folder. Paths come back
// spelled as the game spells them (backslashes); CPathResolver::Map turns
// them into paths of this system.
class CGameFolder {
public:
    // <dir>\Data\BigFiles\Tracks: one big file per track.
    static std::string TracksFolder(const std::string& dir);
    // <dir>\Data\BigFiles\Tracks\<name>.bfp
    static std::string TrackFile(const std::string& dir, const std::string& name);
    // <dir>\Data\BigFiles\Data: the keep and objects files.
    static std::string TrackDataFolder(const std::string& dir);
    // <dir>\Data\BigFiles\Data\<name>_Keep.bfp
    static std::string KeepFile(const std::string& dir, const std::string& name);
    // <dir>\Data\BigFiles\Data\<name>_Free.bfp
    static std::string FreeFile(const std::string& dir, const std::string& name);
    // <dir>\Data\BFAs: the texture archives.
    static std::string ArchiveFolder(const std::string& dir);
    // <dir>\Data\BFAs\<name>.bfa
    static std::string TrackArchive(const std::string& dir, const std::string& name);
    // <dir>\Data\BFAs\MainCar7.bfa: the cars' textures.
    static std::string CarArchive(const std::string& dir);
    // <dir>\Data\Data\Standard.dam: the cars' damage values.
    static std::string DamageFile(const std::string& dir);
    // <dir>\Data\Cars: the car models.
    static std::string CarFolder(const std::string& dir);
    // <dir>\Laps: recorded laps.
    static std::string LapFolder(const std::string& dir);
};

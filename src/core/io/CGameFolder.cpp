/*
 * Builds the game's file paths by joining the install folder with fixed backslash-separated
 * subfolders and names; nothing is checked against the disk.
 */
#include "CGameFolder.h"

std::string CGameFolder::TracksFolder(const std::string& dir) { return dir + "\\Data\\BigFiles\\Tracks"; }

std::string CGameFolder::TrackFile(const std::string& dir, const std::string& name)
{
    // A track named Oval under C:\Game gives C:\Game\Data\BigFiles\Tracks\Oval.bfp, with the
    // extension appended to the name as given.
    return TracksFolder(dir) + "\\" + name + ".bfp";
}

std::string CGameFolder::TrackDataFolder(const std::string& dir) { return dir + "\\Data\\BigFiles\\Data"; }

std::string CGameFolder::KeepFile(const std::string& dir, const std::string& name)
{
    // The keep and free files share the data folder and differ only by their suffix.
    return TrackDataFolder(dir) + "\\" + name + "_Keep.bfp";
}

std::string CGameFolder::FreeFile(const std::string& dir, const std::string& name)
{
    return TrackDataFolder(dir) + "\\" + name + "_Free.bfp";
}

std::string CGameFolder::ArchiveFolder(const std::string& dir) { return dir + "\\Data\\BFAs"; }

std::string CGameFolder::TrackArchive(const std::string& dir, const std::string& name)
{
    return ArchiveFolder(dir) + "\\" + name + ".bfa";
}

std::string CGameFolder::CarArchive(const std::string& dir) { return ArchiveFolder(dir) + "\\MainCar7.bfa"; }

std::string CGameFolder::DamageFile(const std::string& dir) { return dir + "\\Data\\Data\\Standard.dam"; }

std::string CGameFolder::CarFolder(const std::string& dir) { return dir + "\\Data\\Cars"; }

std::string CGameFolder::LapFolder(const std::string& dir) { return dir + "\\Laps"; }

/*
 * Builds the paths of a synthetic game folder from the folder and the track name, and writes every
 * generated file there. Write first makes all eight payloads in memory. It then writes them in
 * order, creating each parent folder and writing through CFileIO::WriteAtomic. It stops at the
 * first failure; files written before that stay on disk and stay listed in files.
 */
#include "CSynthGame.h"

#include "CFileIO.h"
#include "CSynthImages.h"
#include "CSynthKeep.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::string CSynthGame::TrackFile(const std::string& dir, const std::string& track)
{
    return dir + "/Data/BigFiles/Tracks/" + track + ".bfp";
}
std::string CSynthGame::KeepFile(const std::string& dir, const std::string& track)
{
    return dir + "/Data/BigFiles/Data/" + track + "_Keep.bfp";
}
std::string CSynthGame::FreeFile(const std::string& dir, const std::string& track)
{
    return dir + "/Data/BigFiles/Data/" + track + "_Free.bfp";
}
std::string CSynthGame::TrackArchive(const std::string& dir, const std::string& track)
{
    return dir + "/Data/BFAs/" + track + ".bfa";
}
std::string CSynthGame::CarArchive(const std::string& dir) { return dir + "/Data/BFAs/MainCar7.bfa"; }
std::string CSynthGame::DamageFile(const std::string& dir) { return dir + "/Data/Data/Standard.dam"; }
std::string CSynthGame::CarModel(const std::string& dir) { return dir + "/Data/Cars/MainCar7.m3d"; }
// Lap files sit in a Laps folder directly under dir, beside Data rather than inside it.
std::string CSynthGame::LapFile(const std::string& dir, const std::string& track)
{
    return dir + "/Laps/" + track + ".lap";
}

bool CSynthGame::Write(const std::string& dir, const std::string& track, CSynthModels::Size size,
                       std::vector<std::string>* files, std::string* error)
{
    struct Item {
        std::string path;
        std::vector<std::uint8_t> data;
    };
    std::vector<Item> items;
    items.push_back({TrackFile(dir, track), CSynthModels::MakeTrackBigFile(size)});
    items.push_back({KeepFile(dir, track), CSynthKeep::MakeKeepFile(size)});
    items.push_back({FreeFile(dir, track), CSynthKeep::MakeFreeFile()});
    items.push_back({TrackArchive(dir, track), CSynthImages::MakeTrackArchive(size)});
    items.push_back({CarArchive(dir), CSynthImages::MakeCarArchive()});
    items.push_back({DamageFile(dir), CSynthImages::MakeDamageFile()});
    items.push_back({CarModel(dir), CSynthModels::MakeCarModel()});
    items.push_back({LapFile(dir, track), CSynthImages::MakeLapFile()});

    for (const Item& item : items) {
        // A skipped item is neither written nor added to files, so files can hold fewer than eight
        // paths.
        if (item.data.empty())
            continue; // not generated yet
        std::error_code ec;
        // u8path reads the path as UTF-8, and a folder that already exists is not an error.
        fs::create_directories(fs::u8path(item.path).parent_path(), ec);
        if (ec) {
            if (error)
                *error = "cannot create folder for " + item.path + ": " + ec.message();
            return false;
        }
        // error is passed on unchanged, so its text comes from WriteAtomic.
        if (!CFileIO::WriteAtomic(item.path, item.data, error))
            return false;
        if (files)
            files->push_back(item.path);
    }
    return true;
}

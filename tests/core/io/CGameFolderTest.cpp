// The editor finds every file of a game folder where the generator, which
// spells the layout out on its own, put it.
#include "CGameFolder.h"
#include "CPathResolver.h"
#include "CSynthGame.h"
#include "CTestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace {
// Each case pairs the editor's path for one file or folder of the game with the generator's own
// spelling of the same place; both lambdas take the game folder.
struct Case {
    const char* what;
    std::function<std::string(const std::string&)> editor;
    std::function<std::string(const std::string&)> generator;
};
} // namespace

TEST(CGameFolder, EveryFileOfASyntheticGameIsWhereTheEditorLooks)
{
    namespace fs = std::filesystem;
    CTestFiles files;
    const std::string dir = files.Dir();
    std::string error;
    // The synthetic game is written under the name "Demo" in its small size; if it cannot be
    // written, the test stops and prints the generator's error.
    ASSERT_TRUE(CSynthGame::Write(dir, "Demo", CSynthModels::Size::Small, nullptr, &error)) << error;
    // The generator spells out files, not folders, so each folder case takes the parent folder of
    // a file the generator put there: the car model, the lap file and the track file.
    const Case cases[] = {
        {"track", [](auto& d) { return CGameFolder::TrackFile(d, "Demo"); },
         [](auto& d) { return CSynthGame::TrackFile(d, "Demo"); }},
        {"keep", [](auto& d) { return CGameFolder::KeepFile(d, "Demo"); },
         [](auto& d) { return CSynthGame::KeepFile(d, "Demo"); }},
        {"free", [](auto& d) { return CGameFolder::FreeFile(d, "Demo"); },
         [](auto& d) { return CSynthGame::FreeFile(d, "Demo"); }},
        {"textures", [](auto& d) { return CGameFolder::TrackArchive(d, "Demo"); },
         [](auto& d) { return CSynthGame::TrackArchive(d, "Demo"); }},
        {"car textures", [](auto& d) { return CGameFolder::CarArchive(d); },
         [](auto& d) { return CSynthGame::CarArchive(d); }},
        {"damage", [](auto& d) { return CGameFolder::DamageFile(d); },
         [](auto& d) { return CSynthGame::DamageFile(d); }},
        {"car folder", [](auto& d) { return CGameFolder::CarFolder(d); },
         [](auto& d) { return fs::path(CSynthGame::CarModel(d)).parent_path().string(); }},
        {"lap folder", [](auto& d) { return CGameFolder::LapFolder(d); },
         [](auto& d) { return fs::path(CSynthGame::LapFile(d, "Demo")).parent_path().string(); }},
        {"tracks folder", [](auto& d) { return CGameFolder::TracksFolder(d); },
         [](auto& d) { return fs::path(CSynthGame::TrackFile(d, "Demo")).parent_path().string(); }},
    };
    for (const Case& c : cases) {
        // The editor's path goes through CPathResolver::Map before any check. fs::equivalent
        // compares the entries on disk, not the strings, so a path spelled with other separators
        // or case still passes if it names the generator's file.
        const std::string found = CPathResolver::Map(c.editor(dir));
        EXPECT_TRUE(fs::exists(found)) << c.what << ": " << found;
        EXPECT_TRUE(fs::equivalent(found, c.generator(dir))) << c.what;
    }
}

// Paths are shown as the system writes them: on Windows with '\' only,
// whatever mix they were joined with; elsewhere as they are.
TEST(CPathResolver, PathsAreShownInTheSystemsForm)
{
    // Each path is paired with its expected Windows form; on other systems the expected form is
    // the input unchanged.
    struct Shown {
        const char* path;
        const char* windows;
    };
    // Mixed separators all become '\', a path that starts with '/' keeps its root as '\', and a
    // bare file name has no separator, so it stays as it is.
    const Shown cases[] = {
        {"Z:\\Spiele\\Zelka/Data/BigFiles/Tracks/Demo.bfp", "Z:\\Spiele\\Zelka\\Data\\BigFiles\\Tracks\\Demo.bfp"},
        {"C:/Games/Zelka", "C:\\Games\\Zelka"},
        {"/tmp/game/Data", "\\tmp\\game\\Data"},
        {"Demo.bfp", "Demo.bfp"},
    };
    for (const Shown& c : cases) {
#if defined(_WIN32)
        EXPECT_EQ(CPathResolver::ForDisplay(c.path), c.windows) << c.path;
#else
        EXPECT_EQ(CPathResolver::ForDisplay(c.path), c.path) << c.path;
#endif
    }
}

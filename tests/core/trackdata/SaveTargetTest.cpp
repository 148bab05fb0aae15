// What a save does to the file it replaces: a read-only file is left alone
// and the save fails naming it; a symbolic link (or a chain of them) is
// written through, the file at its end replaced and the link kept; the
// replaced file keeps its permissions. Every save of the program goes
// through the same safe write (CAtomicFile), used here through
// CFileIO::WriteAtomic and one real writer.

#include "CBfp.h"
#include "CCoreServices.h"
#include "CFileIO.h"
#include "CMemorySettings.h"
#include "CReport.h"
#include "CTestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

const Bytes kOld{1, 2, 3};
const Bytes kNew{9, 8, 7, 6};

constexpr fs::perms kReadOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
constexpr fs::perms kOwnerOnly = fs::perms::owner_read | fs::perms::owner_write;
constexpr fs::perms kShared = kOwnerOnly | fs::perms::group_read | fs::perms::group_write | fs::perms::others_read;

fs::perms Mode(const std::string& path) { return fs::status(path).permissions() & fs::perms::mask; }

// Temporary files left anywhere under dir.
long TempFiles(const std::string& dir)
{
    return std::count_if(fs::recursive_directory_iterator(dir), fs::recursive_directory_iterator(),
                         [](const fs::directory_entry& e) { return e.path().extension() == ".tmp"; });
}

class SaveTargetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CCoreServices::SetSettings(&settings);
        CCoreServices::SetOut(&out);
        fs::create_directories(files.Path("game"));
        fs::create_directories(files.Path("mods"));
    }
    void TearDown() override
    {
        // Let the folder go whatever a case left read-only.
        for (const auto& e : fs::recursive_directory_iterator(files.Dir()))
            if (!e.is_symlink())
                fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add);
        CCoreServices::SetOut(nullptr);
        CCoreServices::SetSettings(nullptr);
    }

    std::string File(const std::string& name, const Bytes& bytes, fs::perms mode) const
    {
        std::string path = files.Path(name);
        CTestFiles::Write(path, bytes);
        fs::permissions(path, mode);
        return path;
    }
    std::string Link(const std::string& name, const std::string& to) const
    {
        std::string path = files.Path(name);
        fs::create_symlink(to, path);
        return path;
    }

    CTestFiles files;
    CMemorySettings settings;
    std::ostringstream out;
};

TEST_F(SaveTargetTest, ReadOnlyFilesAndLinks)
{
#if defined(_WIN32)
    GTEST_SKIP() << "symbolic links and permission bits are POSIX-only (the read-only attribute is checked instead)";
#endif
    struct Case {
        const char* name;
        // Makes the files; returns the path saved to.
        std::function<std::string()> make;
        std::string written; // the file that must hold the new bytes ("" when the save fails)
        std::string failure; // for a failure: the text that must be in the message
        fs::perms mode;      // of the written file afterwards
    };
    const std::string game = files.Path("game/Track.bfp");
    const std::string stored = files.Path("mods/Track.bfp");
    const Case cases[] = {
        {"plain file", [&] { return File("game/Track.bfp", kOld, kShared); }, game, "", kShared},
        {"read-only file", [&] { return File("game/Track.bfp", kOld, kReadOnly); }, "", game + " is read-only",
         kReadOnly},
        {"link to a file in another folder",
         [&] {
             File("mods/Track.bfp", kOld, kOwnerOnly);
             return Link("game/Track.bfp", stored);
         },
         stored, "", kOwnerOnly},
        {"chain of links, relative and absolute",
         [&] {
             File("mods/Track.bfp", kOld, kShared);
             Link("mods/current.bfp", "Track.bfp"); // relative to its own folder
             Link("game/middle.bfp", files.Path("mods/current.bfp"));
             return Link("game/Track.bfp", "middle.bfp");
         },
         stored, "", kShared},
        {"link to nothing: the file it names is made", [&] { return Link("game/Track.bfp", "../mods/Track.bfp"); },
         stored, "", fs::perms::unknown},
        {"link to a read-only file",
         [&] {
             File("mods/Track.bfp", kOld, kReadOnly);
             return Link("game/Track.bfp", stored);
         },
         "", game + " is read-only (it links to " + stored + ")", kReadOnly},
        {"link into a folder that does not exist", [&] { return Link("game/Track.bfp", "../nowhere/Track.bfp"); }, "",
         game, fs::perms::unknown},
        {"links that go round in a circle",
         [&] {
             Link("game/other.bfp", "Track.bfp");
             return Link("game/Track.bfp", "other.bfp");
         },
         "", game, fs::perms::unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(files.Path("game"));
        fs::remove_all(files.Path("mods"));
        fs::create_directories(files.Path("game"));
        fs::create_directories(files.Path("mods"));
        const std::string path = c.make();
        const bool wasLink = fs::is_symlink(fs::symlink_status(path));
        const fs::path linkTarget = wasLink ? fs::read_symlink(path) : fs::path();

        std::string error;
        const bool saved = CFileIO::WriteAtomic(path, kNew, &error);
        EXPECT_EQ(saved, !c.written.empty()) << error;
        // The file that holds (or would hold) the bytes.
        const std::string held = saved ? c.written : fs::exists(stored) ? stored : path;
        if (saved) {
            EXPECT_EQ(CTestFiles::Read(held), kNew);
        } else {
            EXPECT_NE(error.find(c.failure), std::string::npos) << error;
            std::error_code ec; // a circle of links is no file
            if (fs::exists(held, ec)) {
                EXPECT_EQ(CTestFiles::Read(held), kOld);
            }
        }
        if (c.mode != fs::perms::unknown) {
            EXPECT_EQ(Mode(held), c.mode);
        }
        // A link stays the link it was.
        EXPECT_EQ(fs::is_symlink(fs::symlink_status(path)), wasLink);
        if (wasLink) {
            EXPECT_EQ(fs::read_symlink(path), linkTarget);
        }
        EXPECT_EQ(TempFiles(files.Dir()), 0);
    }
}

TEST_F(SaveTargetTest, AFileWithoutWriteBitsIsReadOnlyWhoeverSaves)
{
#if defined(_WIN32)
    GTEST_SKIP() << "symbolic links and permission bits are POSIX-only (the read-only attribute is checked instead)";
#endif
    // Also for a user whom the system lets write anything: the mode is what
    // the owner asked for. One write bit anywhere is enough to save.
    const std::string path = File("game/Track.bfp", kOld, kReadOnly);
    std::string error;
    EXPECT_FALSE(CFileIO::WriteAtomic(path, kNew, &error));
    EXPECT_EQ(error, path + " is read-only");
    fs::permissions(path, kReadOnly | fs::perms::group_write);
    EXPECT_TRUE(CFileIO::WriteAtomic(path, kNew, &error)) << error;
    EXPECT_EQ(Mode(path), kReadOnly | fs::perms::group_write);
}

TEST_F(SaveTargetTest, AWriterSavingOverALinkOrAReadOnlyFile)
{
#if defined(_WIN32)
    GTEST_SKIP() << "symbolic links and permission bits are POSIX-only (the read-only attribute is checked instead)";
#endif
    // A big file saved over a link to a read-only file reports it and
    // changes nothing; made writable, the save goes through the link.
    CBfp bfp(nullptr);
    const Bytes model = CTestFiles::Read(CTestFiles::SharedGame() + "/Data/BigFiles/Tracks/Demo.bfp");
    bfp.LoadFromBuffer(model);
    const std::string stored = File("mods/Track.bfp", kOld, kReadOnly);
    const std::string link = Link("game/Track.bfp", stored);
    std::string error;
    CReport report;
    EXPECT_FALSE(bfp.Save(link, &error, &report));
    EXPECT_NE(error.find(link + " is read-only"), std::string::npos) << error;
    EXPECT_EQ(report.Messages().back(), "Failed to Save BFP file\n" + error);
    EXPECT_EQ(CTestFiles::Read(stored), kOld);

    fs::permissions(stored, kOwnerOnly);
    EXPECT_TRUE(bfp.Save(link, &error)) << error;
    EXPECT_EQ(CTestFiles::Read(stored), model);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    EXPECT_EQ(Mode(stored), kOwnerOnly);
}

#if defined(_WIN32)
TEST_F(SaveTargetTest, AFileWithTheReadOnlyAttributeIsNotReplaced)
{
    // Windows' own mark: the save fails naming the file, which keeps its
    // bytes; without the mark the save goes through.
    const std::string path = File("game/Track.bfp", kOld, kShared);
    const std::wstring name = fs::u8path(path).wstring();
    ASSERT_TRUE(SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_READONLY));
    std::string error;
    EXPECT_FALSE(CFileIO::WriteAtomic(path, kNew, &error));
    EXPECT_EQ(error, path + " is read-only");
    EXPECT_EQ(CTestFiles::Read(path), kOld);
    EXPECT_EQ(TempFiles(files.Dir()), 0);
    ASSERT_TRUE(SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(CFileIO::WriteAtomic(path, kNew, &error)) << error;
    EXPECT_EQ(CTestFiles::Read(path), kNew);
}
#endif

} // namespace

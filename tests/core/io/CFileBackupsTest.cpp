// Backups of files that a save replaces: numbering, the limit of five, once
// per run, and what happens when no backup can be made.

#include "CFileBackups.h"
#include "CTestFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

class FileBackupsTest : public ::testing::Test {
protected:
    std::string Folder() const { return files.Path(CFileBackups::FolderName()); }

    CTestFiles files;
};

TEST_F(FileBackupsTest, NoFileNoBackup)
{
    CFileBackups backups;
    CFileBackups::Result r;
    EXPECT_TRUE(backups.BeforeSave(files.Path("TRACK.BFP"), &r));
    EXPECT_EQ(r.status, CFileBackups::Status::NoFile);
    EXPECT_TRUE(r.message.empty());
    EXPECT_FALSE(fs::exists(Folder()));
}

TEST_F(FileBackupsTest, OncePerRunNumberedAndAtMostFive)
{
    const std::string path = files.Path("TRACK.BFP");
    const std::string other = files.Path("TRACK.KEEP");
    CTestFiles::Write(other, Bytes{9});
    // Names that are not backups of the file are left alone.
    fs::create_directories(Folder());
    CTestFiles::Write(Folder() + "/TRACK.BFP.x.bak", Bytes{1});
    CTestFiles::Write(Folder() + "/TRACK.BFP.2", Bytes{1});

    for (int run = 1; run <= 7; ++run) {
        CFileBackups backups; // a new run of the program
        const Bytes before{static_cast<std::uint8_t>(run), 0, 1};
        CTestFiles::Write(path, before);
        CFileBackups::Result r;
        ASSERT_TRUE(backups.BeforeSave(path, &r));
        ASSERT_EQ(r.status, CFileBackups::Status::Kept) << r.error;
        EXPECT_EQ(r.backupPath, CFileBackups::BackupPath(path, run));
        EXPECT_EQ(fs::path(r.backupPath), fs::path(Folder()) / ("TRACK.BFP." + std::to_string(run) + ".bak"));
        EXPECT_EQ(CTestFiles::Read(r.backupPath), before);
        EXPECT_NE(r.message.find(r.backupPath), std::string::npos);
        // Saving again in the same run keeps no further backup.
        CTestFiles::Write(path, Bytes{42});
        EXPECT_EQ(backups.Keep(path).status, CFileBackups::Status::DoneBefore);
        EXPECT_EQ(backups.Keep(files.Dir() + "/./TRACK.BFP").status, CFileBackups::Status::DoneBefore);
    }
    EXPECT_EQ(CFileBackups::ExistingNumbers(path), (std::set<int>{3, 4, 5, 6, 7}));
    EXPECT_EQ(CTestFiles::Read(CFileBackups::BackupPath(path, 3)), (Bytes{3, 0, 1}));
    EXPECT_TRUE(fs::exists(Folder() + "/TRACK.BFP.x.bak"));
    EXPECT_TRUE(fs::exists(Folder() + "/TRACK.BFP.2"));

    // Another file of the folder has numbers of its own.
    CFileBackups backups;
    EXPECT_EQ(backups.Keep(other).backupPath, CFileBackups::BackupPath(other, 1));
}

// A save that did not replace the file after all withdraws the backup it
// kept: nothing stands beside the unchanged file, and the next save keeps
// the run's first backup as if none had been made.
TEST_F(FileBackupsTest, AWithdrawnBackupGoesAndIsKeptAgainNextTime)
{
    const std::string path = files.Path("TRACK.BFP");
    const Bytes old{1, 2, 3};
    CTestFiles::Write(path, old);
    CFileBackups backups;
    CFileBackups::Result r;
    ASSERT_TRUE(backups.BeforeSave(path, &r));
    ASSERT_EQ(r.status, CFileBackups::Status::Kept) << r.error;
    backups.Withdraw(path, r);
    EXPECT_FALSE(fs::exists(r.backupPath));
    EXPECT_TRUE(CFileBackups::ExistingNumbers(path).empty());

    CFileBackups::Result again;
    ASSERT_TRUE(backups.BeforeSave(path, &again));
    EXPECT_EQ(again.status, CFileBackups::Status::Kept);
    EXPECT_EQ(again.backupPath, r.backupPath);
    EXPECT_EQ(CTestFiles::Read(again.backupPath), old);
    // Withdrawing what was kept earlier in the run (not by this save) does
    // nothing.
    CFileBackups::Result later;
    ASSERT_TRUE(backups.BeforeSave(path, &later));
    EXPECT_EQ(later.status, CFileBackups::Status::DoneBefore);
    backups.Withdraw(path, later);
    EXPECT_TRUE(fs::exists(again.backupPath));
}

TEST_F(FileBackupsTest, FailureKeepsTheOriginalAndAsks)
{
    const std::string path = files.Path("TRACK.BFP");
    const Bytes original{1, 2, 3};
    CTestFiles::Write(path, original);
    // A file where the backup folder should be.
    CTestFiles::Write(Folder(), Bytes{0});

    CFileBackups backups;
    struct Case {
        bool answer;
    } cases[] = {{false}, {true}};
    for (const Case& c : cases) {
        std::vector<std::string> questions;
        const auto ask = [&](const std::string& text) {
            questions.push_back(text);
            return c.answer;
        };
        CFileBackups::Result r;
        EXPECT_EQ(backups.BeforeSave(path, &r, ask), c.answer);
        EXPECT_EQ(r.status, CFileBackups::Status::Failed);
        EXPECT_FALSE(r.error.empty());
        EXPECT_NE(r.message.find("Could not keep a backup"), std::string::npos);
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_NE(questions[0].find("Save anyway?"), std::string::npos);
        EXPECT_EQ(CTestFiles::Read(path), original);
    }
    // Once the folder can be made, the next save keeps the backup after all.
    fs::remove(Folder());
    EXPECT_EQ(backups.Keep(path).status, CFileBackups::Status::Kept);
}

TEST_F(FileBackupsTest, ABackupOfALinkHoldsTheBytesItPointsTo)
{
    // Mod managers put game files in place as links. The backup, beside the
    // link, is a plain file with the bytes the link points to; the link and
    // its file stay as they were. A link to nothing has nothing to back up.
#if defined(_WIN32)
    GTEST_SKIP() << "symbolic links are POSIX-only here (Windows lets only administrators make them)";
#endif
    fs::create_directories(files.Path("mods"));
    const std::string stored = files.Path("mods/TRACK.BFP");
    CTestFiles::Write(stored, Bytes{4, 5, 6});
    const std::string link = files.Path("TRACK.BFP");
    fs::create_symlink("mods/TRACK.BFP", link);
    const std::string dangling = files.Path("OTHER.BFP");
    fs::create_symlink("mods/OTHER.BFP", dangling);

    CFileBackups backups;
    CFileBackups::Result r = backups.Keep(link);
    ASSERT_EQ(r.status, CFileBackups::Status::Kept) << r.error;
    EXPECT_EQ(r.backupPath, CFileBackups::BackupPath(link, 1));
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(r.backupPath)));
    EXPECT_EQ(CTestFiles::Read(r.backupPath), (Bytes{4, 5, 6}));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    EXPECT_EQ(CTestFiles::Read(stored), (Bytes{4, 5, 6}));

    EXPECT_EQ(backups.Keep(dangling).status, CFileBackups::Status::NoFile);
    EXPECT_EQ(CFileBackups::ExistingNumbers(dangling), std::set<int>{});
}

} // namespace

TEST(FileBackupPaths, SpelledAsTheFileIsNamed)
{
    // The backup is named with the folder and separator of the path given,
    // so the tool's messages read the same on every system.
    struct Case {
        const char* path;
        const char* backup;
    } cases[] = {
        {"C:/Games/Data/Demo_Keep.bfp", "C:/Games/Data/ZelkaEditor Backups/Demo_Keep.bfp.3.bak"},
        {"/tmp/w/x.bfa", "/tmp/w/ZelkaEditor Backups/x.bfa.3.bak"},
        {"Data/x", "Data/ZelkaEditor Backups/x.3.bak"},
#if defined(_WIN32)
        {"C:\\Games\\Demo.bfp", "C:\\Games\\ZelkaEditor Backups\\Demo.bfp.3.bak"},
        {"C:/Games\\Demo.bfp", "C:/Games\\ZelkaEditor Backups\\Demo.bfp.3.bak"},
#endif
    };
    for (const Case& c : cases)
        EXPECT_EQ(CFileBackups::BackupPath(c.path, 3), c.backup) << c.path;
}

// Backups of files that a save replaces: numbering, the limit of five, once
// per run, the original kept beside them, links and copies, and what
// happens when no backup can be made or the save does not happen.

#include "CFileBackups.h"
#include "CTestFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// What the program's saves do: a new file under the name (the old file's
// bytes, which a backup may share, stay as they are).
void Save(const std::string& path, const Bytes& bytes)
{
    CTestFiles::Write(path + ".new", bytes);
    fs::rename(path + ".new", path);
}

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
        Save(path, before);
        CFileBackups::Result r;
        ASSERT_TRUE(backups.BeforeSave(path, &r));
        ASSERT_EQ(r.status, CFileBackups::Status::Kept) << r.error;
        EXPECT_EQ(r.backupPath, CFileBackups::BackupPath(path, run));
        EXPECT_EQ(fs::path(r.backupPath), fs::path(Folder()) / ("TRACK.BFP." + std::to_string(run) + ".bak"));
        EXPECT_EQ(CTestFiles::Read(r.backupPath), before);
        EXPECT_NE(r.message.find(r.backupPath), std::string::npos);
        // Only the first save makes the original, and says so.
        EXPECT_EQ(r.originalPath, run == 1 ? CFileBackups::OriginalPath(path) : std::string());
        EXPECT_EQ(r.message.find(CFileBackups::OriginalPath(path)) != std::string::npos, run == 1) << r.message;
        // Saving again in the same run keeps no further backup.
        Save(path, Bytes{42});
        EXPECT_EQ(backups.Keep(path).status, CFileBackups::Status::DoneBefore);
        EXPECT_EQ(backups.Keep(files.Dir() + "/./TRACK.BFP").status, CFileBackups::Status::DoneBefore);
    }
    EXPECT_EQ(CFileBackups::ExistingNumbers(path), (std::set<int>{3, 4, 5, 6, 7}));
    EXPECT_EQ(CTestFiles::Read(CFileBackups::BackupPath(path, 3)), (Bytes{3, 0, 1}));
    // The file as it was before the first save outlives the rotation.
    EXPECT_EQ(CTestFiles::Read(CFileBackups::OriginalPath(path)), (Bytes{1, 0, 1}));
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

// "<name>.original.bak" is the file as it was before the program first
// replaced it: made with backup 1, or from backup 1 for backups kept before
// there were originals; once backup 1 is gone it is not made up from a later
// one, and one that is there is never replaced.
TEST_F(FileBackupsTest, TheOriginalIsTheFileBeforeTheFirstSave)
{
    const Bytes now{7, 7};
    const Bytes older{1};
    struct Case {
        const char* name;
        std::set<int> numbered; // backups already there, backup n holding {n}
        bool originalThere;     // an original already there, holding {9}
        bool made;
        Bytes original; // what the original holds afterwards (empty: none)
    } cases[] = {
        {"first save", {}, false, true, now},
        {"backups from before originals", {1, 2, 3}, false, true, older},
        {"backup 1 rotated away", {3, 4, 5, 6, 7}, false, false, {}},
        {"original kept", {1}, true, false, {9}},
        {"deleted original, backup 1 still kept", {1, 2}, false, true, older},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = files.Path(std::string(c.name) + ".bfp");
        CTestFiles::Write(path, now);
        fs::create_directories(Folder());
        for (int n : c.numbered)
            CTestFiles::Write(CFileBackups::BackupPath(path, n), Bytes{static_cast<std::uint8_t>(n)});
        if (c.originalThere)
            CTestFiles::Write(CFileBackups::OriginalPath(path), Bytes{9});
        CFileBackups backups;
        const CFileBackups::Result r = backups.Keep(path);
        ASSERT_EQ(r.status, CFileBackups::Status::Kept) << r.error;
        EXPECT_EQ(CTestFiles::Read(r.backupPath), now);
        EXPECT_EQ(r.originalPath.empty(), !c.made);
        EXPECT_EQ(fs::exists(CFileBackups::OriginalPath(path)), !c.original.empty());
        if (!c.original.empty()) {
            EXPECT_EQ(CTestFiles::Read(CFileBackups::OriginalPath(path)), c.original);
        }
        // The original is not one of the numbered backups.
        EXPECT_EQ(CFileBackups::ExistingNumbers(path).count(0), 0u);
    }
}

// A backup is a second name of the old file where the file system has hard
// links (the save puts a new file under the name, so the old bytes stay as
// they are), but a copy for a file that has other names already: another
// program may change those in place, and the backup must not change with
// them.
TEST_F(FileBackupsTest, ALinkWhereItIsSafeElseACopy)
{
    struct Case {
        const char* name;
        bool secondName;
        bool linked;
    } cases[] = {
        {"plain.bfp", false, true},
        {"linked-elsewhere.bfp", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = files.Path(c.name);
        const Bytes old{1, 2, 3, 4};
        CTestFiles::Write(path, old);
        const std::string other = files.Path(std::string(c.name) + ".elsewhere");
        if (c.secondName)
            fs::create_hard_link(path, other);
        CFileBackups backups;
        const CFileBackups::Result r = backups.Keep(path);
        ASSERT_EQ(r.status, CFileBackups::Status::Kept) << r.error;
        EXPECT_EQ(r.linked, c.linked);
        EXPECT_EQ(fs::equivalent(path, r.backupPath), c.linked);
        EXPECT_EQ(CTestFiles::Read(r.backupPath), old);
        EXPECT_EQ(CTestFiles::Read(r.originalPath), old);
        // The save: a new file under the name. The backups keep the old
        // bytes, also when the file's other name is then written in place.
        Save(path, Bytes{5});
        if (c.secondName) {
            std::FILE* f = std::fopen(other.c_str(), "r+b");
            ASSERT_NE(f, nullptr);
            std::fputc(0, f);
            std::fclose(f);
            EXPECT_EQ(CTestFiles::Read(other), (Bytes{0, 2, 3, 4}));
        }
        EXPECT_EQ(CTestFiles::Read(r.backupPath), old);
        EXPECT_EQ(CTestFiles::Read(r.originalPath), old);
    }
}

// A save that failed leaves nothing behind: the backups it kept go, and so
// does the backup folder it made; a folder that was there stays.
TEST_F(FileBackupsTest, AFailedSaveLeavesNoFolderItMade)
{
    const std::string path = files.Path("TRACK.BFP");
    CTestFiles::Write(path, Bytes{1});
    CFileBackups backups;
    CFileBackups::Result r = backups.Keep(path);
    ASSERT_EQ(r.status, CFileBackups::Status::Kept) << r.error;
    ASSERT_TRUE(fs::is_directory(Folder()));
    backups.Withdraw(path, r);
    EXPECT_FALSE(fs::exists(r.backupPath));
    EXPECT_FALSE(fs::exists(r.originalPath));
    EXPECT_FALSE(fs::exists(Folder()));

    // The folder was there before (with another file's backup in it).
    const std::string other = files.Path("OTHER.BFP");
    CTestFiles::Write(other, Bytes{2});
    CFileBackups earlier;
    ASSERT_EQ(earlier.Keep(other).status, CFileBackups::Status::Kept);
    r = backups.Keep(path);
    ASSERT_EQ(r.status, CFileBackups::Status::Kept) << r.error;
    backups.Withdraw(path, r);
    EXPECT_FALSE(fs::exists(r.backupPath));
    EXPECT_TRUE(fs::exists(CFileBackups::BackupPath(other, 1)));

    // Two files of one folder whose save failed as a set: the folder goes
    // with the last of them, whichever order they are withdrawn in.
    fs::remove_all(Folder());
    const CFileBackups::Result a = backups.Keep(path);
    const CFileBackups::Result b = backups.Keep(other);
    ASSERT_EQ(a.status, CFileBackups::Status::Kept) << a.error;
    ASSERT_EQ(b.status, CFileBackups::Status::Kept) << b.error;
    backups.Withdraw(path, a);
    EXPECT_TRUE(fs::exists(Folder()));
    backups.Withdraw(other, b);
    EXPECT_FALSE(fs::exists(Folder()));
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

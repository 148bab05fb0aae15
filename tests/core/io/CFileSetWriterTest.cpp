// A set of files written as one: a failure at each step (a temporary file,
// a backup, each rename) leaves the files and backups it should, files whose
// bytes are on disk are left alone, and the hooks come in their order.

#include "CAtomicFile.h"
#include "CFileBackups.h"
#include "CFileSetWriter.h"
#include "CTestFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;
using State = CFileSetWriter::State;

// The temporary files a save left beside path.
std::vector<std::string> TempsBeside(const std::string& path)
{
    std::vector<std::string> found;
    const std::string prefix = "." + fs::u8path(path).filename().u8string() + ".zelka-";
    for (const auto& entry : fs::directory_iterator(fs::u8path(path).parent_path()))
        if (entry.path().filename().u8string().compare(0, prefix.size(), prefix) == 0)
            found.push_back(entry.path().u8string());
    return found;
}

enum class Step { None, Write, Backup, BackupGoOn, Rename };

struct Case {
    const char* name;
    Step step;
    int file; // the file that fails
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class FileSetWriterFailureTest : public ::testing::TestWithParam<Case> {};

TEST_P(FileSetWriterFailureTest, LeavesTheFilesAndBackupsItShould)
{
    const Case c = GetParam();
    CTestFiles files;
    // Three files, each in a folder of its own, so that one backup can
    // fail alone.
    std::vector<std::string> paths;
    std::vector<Bytes> before, after;
    for (int i = 0; i < 3; ++i) {
        const std::string folder = files.Path("f" + std::to_string(i));
        fs::create_directories(folder);
        paths.push_back(folder + "/Demo" + std::to_string(i) + ".bfp");
        before.push_back(Bytes{1, 2, static_cast<std::uint8_t>(i)});
        after.push_back(Bytes{9, 8, 7, static_cast<std::uint8_t>(i)});
        CTestFiles::Write(paths[i], before[i]);
    }
    const std::string blocked = fs::u8path(paths[c.file]).parent_path().u8string() + "/" + CFileBackups::FolderName();
    if (c.step == Step::Backup || c.step == Step::BackupGoOn)
        CTestFiles::Write(blocked, Bytes{0}); // a file where the backup folder goes

    CFileBackups backups;
    CFileSetWriter set(backups);
    for (int i = 0; i < 3; ++i)
        set.Add(paths[i], [&, i](const std::string& path, CAtomicFile& file, std::string* error) {
            if (c.step == Step::Write && c.file == i) {
                file.Open(path, error);
                *error = "disk full";
                return false;
            }
            return file.Open(path, error) && file.Write(after[i].data(), after[i].size());
        });
    CFileSetWriter::Hooks hooks;
    std::vector<std::string> asked;
    hooks.withoutBackup = [&](const std::string& path, const CFileBackups::Result& r) {
        EXPECT_EQ(r.status, CFileBackups::Status::Failed);
        asked.push_back(path);
        return c.step == Step::BackupGoOn;
    };
    hooks.placing = [&](const std::vector<std::string>&) {
        // The rename of this file finds no temporary file to put in place.
        if (c.step == Step::Rename)
            for (const std::string& temp : TempsBeside(paths[c.file]))
                fs::remove(temp);
    };
    set.SetHooks(hooks);

    const bool all = c.step == Step::None || c.step == Step::BackupGoOn;
    EXPECT_EQ(set.Write(), all);
    EXPECT_EQ(asked.size(), c.step == Step::Backup || c.step == Step::BackupGoOn ? 1u : 0u);
    EXPECT_EQ(set.Failure() == nullptr, all);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const bool placed = all || (c.step == Step::Rename && i < c.file);
        State state = State::Placed;
        if (!placed) {
            if (i == c.file)
                state = c.step == Step::Write    ? State::WriteFailed
                        : c.step == Step::Backup ? State::NoBackup
                                                 : State::RenameFailed;
            else
                state = c.step == Step::Rename ? State::NotPlaced : State::NotWritten;
        }
        EXPECT_EQ(set.Files()[i].state, state);
        EXPECT_EQ(CTestFiles::Read(paths[i]), placed ? after[i] : before[i]);
        // A file in place has its backups; one as it was has none, and no
        // backup folder is left that the set made.
        const bool backedUp = placed && !(c.step == Step::BackupGoOn && i == c.file);
        EXPECT_EQ(fs::exists(CFileBackups::BackupPath(paths[i], 1)), backedUp);
        EXPECT_EQ(fs::exists(CFileBackups::OriginalPath(paths[i])), backedUp);
        if (backedUp) {
            EXPECT_EQ(CTestFiles::Read(CFileBackups::BackupPath(paths[i], 1)), before[i]);
        }
        const std::string folder = fs::u8path(paths[i]).parent_path().u8string() + "/" + CFileBackups::FolderName();
        EXPECT_EQ(fs::is_directory(folder), backedUp);
        EXPECT_TRUE(TempsBeside(paths[i]).empty());
    }
    EXPECT_EQ(set.AnyPlaced(), all || (c.step == Step::Rename && c.file > 0));

    // A set that was not put in place takes its backups back: the next
    // save of those files keeps the first backup of the run.
    if (!all && c.step != Step::Rename) {
        if (c.step == Step::Backup)
            fs::remove(blocked);
        CFileSetWriter again(backups);
        for (int i = 0; i < 3; ++i)
            again.Add(paths[i], after[i]);
        ASSERT_TRUE(again.Write());
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(CTestFiles::Read(CFileBackups::BackupPath(paths[i], 1)), before[i]) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, FileSetWriterFailureTest,
                         ::testing::Values(Case{"AllInPlace", Step::None, 0}, Case{"FirstTemporary", Step::Write, 0},
                                           Case{"LastTemporary", Step::Write, 2}, Case{"FirstBackup", Step::Backup, 0},
                                           Case{"MiddleBackup", Step::Backup, 1},
                                           Case{"BackupFailedSavedAnyway", Step::BackupGoOn, 1},
                                           Case{"FirstRename", Step::Rename, 0}, Case{"MiddleRename", Step::Rename, 1},
                                           Case{"LastRename", Step::Rename, 2}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(FileSetWriterTest, UnchangedFilesAreLeftAloneAndTheHooksComeInOrder)
{
    CTestFiles files;
    const std::string changed = files.Path("Demo.bfp"), same = files.Path("Demo_Keep.bfp");
    const std::string fresh = files.Path("New.bfp");
    CTestFiles::Write(changed, Bytes{1});
    CTestFiles::Write(same, Bytes{2, 2});
    CFileBackups backups;
    CFileSetWriter set(backups);
    set.Add(changed, Bytes{3});
    set.Add(same, Bytes{2, 2});
    set.Add(fresh, Bytes{4});
    std::vector<std::string> log;
    CFileSetWriter::Hooks hooks;
    hooks.begin = [&](const std::vector<std::string>& paths) {
        log.push_back("begin " + std::to_string(paths.size()));
        EXPECT_EQ(paths, (std::vector<std::string>{changed, fresh}));
    };
    hooks.progress = [&](const std::string& path, std::size_t index, std::size_t count) {
        log.push_back("progress " + fs::u8path(path).filename().u8string() + " " + std::to_string(index) + "/" +
                      std::to_string(count));
    };
    hooks.placing = [&](const std::vector<std::string>& kept) {
        log.push_back("placing");
        // The file made anew has nothing to back up.
        EXPECT_EQ(kept, std::vector<std::string>{CFileBackups::BackupPath(changed, 1)});
    };
    hooks.end = [&] { log.push_back("end"); };
    set.SetHooks(hooks);
    ASSERT_TRUE(set.Write());
    EXPECT_EQ(log, (std::vector<std::string>{"begin 2", "progress Demo.bfp 0/2", "progress New.bfp 1/2",
                                             "progress  0/0", "placing", "end"}));
    EXPECT_EQ(set.Files()[1].state, State::Unchanged);
    EXPECT_FALSE(fs::exists(CFileBackups::BackupPath(same, 1)));
    EXPECT_EQ(CTestFiles::Read(changed), Bytes{3});
    EXPECT_EQ(CTestFiles::Read(fresh), Bytes{4});

    // Nothing to write: no hook at all.
    log.clear();
    CFileSetWriter unchanged(backups);
    unchanged.Add(same, Bytes{2, 2});
    unchanged.SetHooks(hooks);
    EXPECT_TRUE(unchanged.Write());
    EXPECT_TRUE(log.empty());
}

} // namespace

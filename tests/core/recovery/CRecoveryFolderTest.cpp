// The recovery folder: what an autosave writes reads back, only the
// sessions of editors that are gone are offered, damaged copies are told,
// the marks of sets being saved outlive a killed editor, and temporary files
// of killed saves go once their process is gone.
#include "CChildProcess.h"
#include "CFileIO.h"
#include "CProcessInfo.h"
#include "CRecoveryFolder.h"
#include "CStaleTemps.h"
#include "CTestFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
using Bytes = std::vector<std::uint8_t>;

long DeadPid() { return CChildProcess::EndedId(); }

// Paths as the file system compares them (on Windows, backslash and slash alike).
std::vector<fs::path> Paths(const std::vector<std::string>& list)
{
    std::vector<fs::path> paths;
    for (const std::string& p : list)
        paths.push_back(fs::u8path(p));
    return paths;
}

// Hands the session of folder to another process: its lock names pid.
void GiveTo(const CRecoveryFolder& folder, long pid)
{
    ASSERT_TRUE(CFileIO::WriteAtomic(folder.Session() + "/lock", Bytes{'1'}));
    const std::string text = std::to_string(pid) + "\n";
    ASSERT_TRUE(CFileIO::WriteAtomic(folder.Session() + "/lock", Bytes(text.begin(), text.end())));
}

CRecoveryFolder::Document TrackSet(const std::string& track, const std::string& keep)
{
    CRecoveryFolder::Document doc;
    doc.title = "Demo.bfp";
    doc.open = "set";
    doc.dir = "/games/zelka";
    doc.name = "Demo";
    doc.files.resize(2);
    doc.files[0].role = "track";
    doc.files[0].original = track;
    doc.files[1].role = "keep";
    doc.files[1].original = keep;
    return doc;
}
} // namespace

TEST(CRecoveryFolder, WhatAKilledEditorWroteIsOfferedWholeAndOnlyOnce)
{
    CTestFiles files;
    const std::string track = files.Path("Demo.bfp"), keep = files.Path("Demo_Keep.bfp");
    ASSERT_TRUE(CFileIO::WriteAtomic(track, Bytes{1, 2, 3}));
    ASSERT_TRUE(CFileIO::WriteAtomic(keep, Bytes{4, 5}));
    const Bytes newTrack{9, 9, 9, 9}, newKeep{8};
    {
        CRecoveryFolder killed(files.Path("recovery"));
        ASSERT_TRUE(killed.Claim(nullptr));
        ASSERT_TRUE(killed.Write("doc-1", TrackSet(track, keep), {&newTrack, &newKeep}, nullptr));
        // Written again with one file less: the other goes.
        CRecoveryFolder::Document one = TrackSet(track, keep);
        one.files.pop_back();
        ASSERT_TRUE(killed.Write("doc-2", one, {&newTrack}, nullptr));
        ASSERT_TRUE(killed.Write("doc-2", TrackSet(track, keep), {&newTrack, &newKeep}, nullptr));
        killed.Remove("doc-2"); // saved before the kill
        // Killed in the middle of a later autosave: its copies are written,
        // its manifest is not; the last whole autosave still reads back.
        ASSERT_TRUE(CFileIO::WriteAtomic(killed.Session() + "/doc-1/0-track-99.data", Bytes{7}));
        ASSERT_TRUE(CFileIO::WriteAtomic(killed.Session() + "/doc-1/1-keep-99.data", Bytes{7}));
        EXPECT_FALSE(killed.Holds("doc-2"));
        GiveTo(killed, DeadPid());
    }
    CRecoveryFolder next(files.Path("recovery"));
    ASSERT_TRUE(next.Claim(nullptr));
    std::vector<CRecoveryFolder::Document> orphans = next.Orphans();
    ASSERT_EQ(orphans.size(), 1u);
    const CRecoveryFolder::Document& doc = orphans[0];
    EXPECT_EQ(doc.problem, "");
    EXPECT_EQ(doc.open, "set");
    EXPECT_EQ(doc.dir, "/games/zelka");
    EXPECT_EQ(doc.name, "Demo");
    ASSERT_EQ(doc.files.size(), 2u);
    EXPECT_EQ(doc.files[1].original, keep);
    std::vector<Bytes> data;
    ASSERT_TRUE(CRecoveryFolder::ReadBack(doc, data, nullptr));
    EXPECT_EQ(data, (std::vector<Bytes>{newTrack, newKeep}));
    // The originals were not touched, and are as they were at the autosave.
    EXPECT_EQ(CTestFiles::Read(track), (Bytes{1, 2, 3}));
    EXPECT_FALSE(CRecoveryFolder::OriginalChanged(doc.files[0]));
    ASSERT_TRUE(CFileIO::WriteAtomic(keep, Bytes{4, 6}));
    EXPECT_TRUE(CRecoveryFolder::OriginalChanged(doc.files[1]));

    // Nothing of this run's own is offered; a discarded orphan is gone,
    // session and all.
    ASSERT_TRUE(next.Write("doc-1", TrackSet(track, keep), {&newTrack, &newKeep}, nullptr));
    CRecoveryFolder::Discard(doc);
    EXPECT_TRUE(next.Orphans().empty());
    EXPECT_FALSE(fs::exists(fs::path(doc.folder).parent_path()));
    next.Release();
    EXPECT_FALSE(fs::exists(next.Session()));
}

TEST(CRecoveryFolder, ARunningEditorKeepsItsFiles)
{
    CTestFiles files;
    const std::string track = files.Path("Demo.bfp");
    const Bytes bytes{1, 2};
    CChildProcess other;
    CRecoveryFolder first(files.Path("recovery"));
    ASSERT_TRUE(first.Claim(nullptr));
    CRecoveryFolder::Document doc = TrackSet(track, track);
    doc.files.pop_back();
    ASSERT_TRUE(first.Write("doc-1", doc, {&bytes}, nullptr));
    GiveTo(first, other.Id());
    CRecoveryFolder second(files.Path("recovery"));
    ASSERT_TRUE(second.Claim(nullptr));
    EXPECT_TRUE(second.Orphans().empty());
    second.ForgetEmptySessions();
    EXPECT_TRUE(fs::exists(first.Session() + "/doc-1/manifest"));
    // Once the other editor is gone, its files are offered; an empty
    // session of a gone editor is simply removed.
    GiveTo(first, DeadPid());
    EXPECT_EQ(second.Orphans().size(), 1u);
    CRecoveryFolder empty(files.Path("recovery"));
    ASSERT_TRUE(empty.Claim(nullptr));
    GiveTo(empty, DeadPid());
    second.ForgetEmptySessions();
    EXPECT_FALSE(fs::exists(empty.Session()));
    EXPECT_TRUE(fs::exists(first.Session()));
}

TEST(CRecoveryFolder, DamagedCopiesAreToldAndNotRead)
{
    struct Case {
        const char* what;
        void (*damage)(const std::string& folder);
        const char* problem;
    };
    const Case cases[] = {
        {"cut copy", [](const std::string& f) { fs::resize_file(f + "/0-track-1.data", 2); }, "damaged or cut"},
        {"changed copy",
         [](const std::string& f) {
             CFileIO::WriteAtomic(f + "/0-track-1.data", Bytes{0, 0, 0, 0});
         },
         "damaged or cut"},
        {"missing copy", [](const std::string& f) { fs::remove(f + "/0-track-1.data"); }, "is missing"},
        {"cut manifest", [](const std::string& f) { fs::resize_file(f + "/manifest", 5); }, "description"},
        {"no manifest", [](const std::string& f) { fs::remove(f + "/manifest"); }, "description"},
    };
    for (const Case& c : cases) {
        CTestFiles files;
        const Bytes bytes{5, 6, 7, 8};
        CRecoveryFolder::Document doc = TrackSet(files.Path("Demo.bfp"), "");
        doc.files.pop_back();
        {
            CRecoveryFolder killed(files.Path("recovery"));
            ASSERT_TRUE(killed.Claim(nullptr));
            ASSERT_TRUE(killed.Write("doc-1", doc, {&bytes}, nullptr));
            GiveTo(killed, DeadPid());
            c.damage(killed.Session() + "/doc-1");
        }
        CRecoveryFolder next(files.Path("recovery"));
        const std::vector<CRecoveryFolder::Document> orphans = next.Orphans();
        ASSERT_EQ(orphans.size(), 1u) << c.what;
        EXPECT_NE(orphans[0].problem.find(c.problem), std::string::npos) << c.what << ": " << orphans[0].problem;
    }
}

TEST(CRecoveryFolder, TheMarkOfASetBeingSavedOutlivesAKilledEditor)
{
    CTestFiles files;
    CRecoveryFolder folder(files.Path("recovery"));
    const std::vector<std::string> set{files.Path("Demo.bfp"), files.Path("Demo_Keep.bfp")};
    const std::string mark = folder.BeginSetSave(set);
    ASSERT_FALSE(mark.empty());
    // This editor is running: its mark is not a cut save.
    EXPECT_TRUE(folder.InterruptedSaves().empty());
    CRecoveryFolder::Placing(mark, {files.Path("B/Demo.bfp.1.bak")});
    EXPECT_TRUE(folder.InterruptedSaves().empty());
    CRecoveryFolder::EndSetSave(mark);
    EXPECT_FALSE(fs::exists(mark));

    // Killed while writing the temporary files, and while renaming them.
    for (bool placing : {false, true}) {
        const std::string left = folder.BeginSetSave(set);
        if (placing)
            CRecoveryFolder::Placing(left, {files.Path("B/Demo.bfp.1.bak")});
        const long gone = DeadPid();
        const std::string dead = files.Path("recovery/saving-" + std::to_string(gone) + "-0.marker");
        fs::rename(left, dead);
        const std::string temp = files.Path(".Demo_Keep.bfp.zelka-" + std::to_string(gone) + "-1.tmp");
        ASSERT_TRUE(CFileIO::WriteAtomic(temp, Bytes{1}));
        const std::vector<CRecoveryFolder::Interrupted> cut = folder.InterruptedSaves();
        ASSERT_EQ(cut.size(), 1u);
        EXPECT_EQ(cut[0].files, set);
        EXPECT_EQ(Paths(cut[0].removed), Paths({temp}));
        EXPECT_FALSE(fs::exists(temp));
        if (placing) {
            EXPECT_NE(cut[0].message.find(set[1]), std::string::npos) << cut[0].message;
            EXPECT_NE(cut[0].message.find("B/Demo.bfp.1.bak"), std::string::npos) << cut[0].message;
        } else {
            EXPECT_EQ(cut[0].message, ""); // nothing was replaced yet
        }
        EXPECT_FALSE(fs::exists(dead));
        EXPECT_TRUE(folder.InterruptedSaves().empty());
    }
}

TEST(CStaleTemps, TheTemporaryFilesOfGoneProcessesAreRemoved)
{
    CTestFiles files;
    CChildProcess running;
    const long gone = DeadPid();
    const std::string stale = files.Path(".Demo.bfp.zelka-" + std::to_string(gone) + "-3.tmp");
    const std::string live = files.Path(".Demo.bfp.zelka-" + std::to_string(running.Id()) + "-0.tmp");
    const std::string own = files.Path(".Demo.bfp.zelka-" + std::to_string(CProcessInfo::CurrentId()) + "-1.tmp");
    const std::string other = files.Path(".Demo.bfp.zelka-x-1.tmp");
    for (const std::string& f : {stale, live, own, other, files.Path("Demo.bfp")})
        ASSERT_TRUE(CFileIO::WriteAtomic(f, Bytes{1}));
    EXPECT_EQ(Paths(CStaleTemps::Remove(files.Dir())), Paths({stale}));
    for (const std::string& f : {live, own, other, files.Path("Demo.bfp")})
        EXPECT_TRUE(fs::exists(f)) << f;
    // Names the program writes, and names that only look like them.
    EXPECT_EQ(CStaleTemps::ProcessOf(".Demo_Keep.bfp.zelka-123-45.tmp"), 123);
    EXPECT_EQ(CStaleTemps::ProcessOf(".a.zelka-7-0.tmp"), 7);
    for (const char* name : {"Demo.bfp", ".Demo.bfp.zelka--1.tmp", ".Demo.bfp.zelka-12-.tmp",
                             ".Demo.bfp.zelka-1x-2.tmp", "x.zelka-12-1.tmp", ".zelka-12-1.tmp"})
        EXPECT_EQ(CStaleTemps::ProcessOf(name), -1) << name;
}

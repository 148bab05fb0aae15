// Saving a file that was not changed since it was read writes the bytes
// read back as they are, where the file was read for that (the command-line
// copy): only after an exact read, only while no editing function ran since,
// and only while the file on disk is still the one read. Everything else
// encodes the objects as before.

#include "CBfp.h"
#include "CBfpKeep.h"
#include "CCoreServices.h"
#include "CKeepBytes.h"
#include "CMemorySettings.h"
#include "CTestFiles.h"
#include "CVertex.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

class UneditedSaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CCoreServices::SetSettings(&settings);
        CCoreServices::SetOut(&out);
    }
    void TearDown() override
    {
        CCoreServices::SetSettings(nullptr);
        CCoreServices::SetOut(nullptr);
    }
    CMemorySettings settings;
    std::ostringstream out;
    CTestFiles files;
};

// One kind of file, driven the same way.
struct Kind {
    const char* name;
    const char* path; // in the synthetic game
    struct File {
        std::function<void(bool)> keepSource;
        std::function<bool(const std::string&)> load;
        std::function<bool(const std::string&)> save;
        std::function<bool()> writesSource;
        std::function<Bytes()> serialize;
        std::function<void()> edit; // through the file's own editing function
    };
    std::function<File()> make;
};

std::vector<Kind> Kinds()
{
    auto keep = [] {
        auto k = std::make_shared<CBfpKeep>();
        return Kind::File{[k](bool on) { k->SetKeepSource(on); },
                          [k](const std::string& p) { return k->Load(p); },
                          [k](const std::string& p) { return k->Save(p); },
                          [k] { return k->WritesSource(); },
                          [k] { return k->Serialize(); },
                          [k] { ASSERT_TRUE(k->InsertAISections(0, 1)); }};
    };
    auto bigFile = [] {
        auto b = std::make_shared<CBfp>(nullptr);
        return Kind::File{[b](bool on) { b->SetKeepSource(on); },
                          [b](const std::string& p) { return b->Load(p); },
                          [b](const std::string& p) { return b->Save(p); },
                          [b] { return b->WritesSource(); },
                          [b] { return b->Serialize(); },
                          [b] {
                              // Every vertex within reach of the origin moves.
                              b->ProximityEdit(CVertex(0, 0, 0), 1, 2, 3);
                          }};
    };
    return {{"keep file", "Data/BigFiles/Data/Demo_Keep.bfp", keep},
            {"track big file", "Data/BigFiles/Tracks/Demo.bfp", bigFile}};
}

TEST_F(UneditedSaveTest, AnUneditedFileIsWrittenBackFromItsOwnBytes)
{
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        const std::string source = files.Path("source.bin");
        const Bytes original = CTestFiles::Read(CTestFiles::SharedGame() + "/" + kind.path);
        ASSERT_FALSE(original.empty());
        CTestFiles::Write(source, original);

        // Read for a copy: the bytes go back as they are, also over the
        // file they were read from, and again after that.
        Kind::File file = kind.make();
        file.keepSource(true);
        ASSERT_TRUE(file.load(source));
        EXPECT_TRUE(file.writesSource());
        ASSERT_TRUE(file.save(files.Path("copy.bin")));
        EXPECT_EQ(CTestFiles::Read(files.Path("copy.bin")), original);
        ASSERT_TRUE(file.save(source));
        EXPECT_TRUE(file.writesSource()) << "the file read is still mapped, whatever replaced its name";
        ASSERT_TRUE(file.save(source));
        EXPECT_EQ(CTestFiles::Read(source), original);

        // An edit through the file's own functions: the objects are
        // encoded, edit included.
        file.edit();
        EXPECT_FALSE(file.writesSource());
        ASSERT_TRUE(file.save(files.Path("edited.bin")));
        const Bytes edited = CTestFiles::Read(files.Path("edited.bin"));
        EXPECT_EQ(edited, file.serialize());
        EXPECT_NE(edited, original);

        // Not read for a copy: encoded as ever, the same bytes.
        Kind::File plain = kind.make();
        ASSERT_TRUE(plain.load(source));
        EXPECT_FALSE(plain.writesSource());
        ASSERT_TRUE(plain.save(files.Path("plain.bin")));
        EXPECT_EQ(CTestFiles::Read(files.Path("plain.bin")), original);
    }
}

TEST_F(UneditedSaveTest, AFileChangedOnDiskAfterReadingIsEncodedFromWhatWasRead)
{
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        const std::string source = files.Path("changed.bin");
        const Bytes original = CTestFiles::Read(CTestFiles::SharedGame() + "/" + kind.path);
        CTestFiles::Write(source, original);
        Kind::File file = kind.make();
        file.keepSource(true);
        ASSERT_TRUE(file.load(source));

        // Another program rewrites the file in place, same size; its clock
        // may not have moved, so the time is set apart.
        Bytes other = original;
        other[other.size() / 2] ^= 0xFF;
        CTestFiles::Write(source, other);
        fs::last_write_time(source, fs::last_write_time(source) + std::chrono::seconds(5));

#if !defined(_WIN32)
        // Mapped bytes follow the file; Windows reads files into memory,
        // where they stay as read and may still be written back.
        EXPECT_FALSE(file.writesSource());
#endif
        ASSERT_TRUE(file.save(files.Path("copy.bin")));
        EXPECT_EQ(CTestFiles::Read(files.Path("copy.bin")), original);
    }
}

TEST_F(UneditedSaveTest, AKeepFileThatNeededMendingIsEncodedAsBefore)
{
    // A size that disagrees with the contents, and a file cut short: the
    // read reports or mends them, so the save writes what the objects say.
    CKeepBytes mismatched;
    mismatched.aiSizeDelta = 6;
    const Bytes whole = CKeepBytes().Build();
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"AI size off", mismatched.Build()},
        {"cut short", Bytes(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2))},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        const std::string source = files.Path("damaged_Keep.bfp");
        CTestFiles::Write(source, bytes);
        CBfpKeep keep;
        keep.SetKeepSource(true);
        ASSERT_TRUE(keep.Load(source));
        EXPECT_FALSE(keep.ReadExactly());
        EXPECT_FALSE(keep.WritesSource());
        ASSERT_TRUE(keep.Save(files.Path("saved_Keep.bfp")));
        EXPECT_EQ(CTestFiles::Read(files.Path("saved_Keep.bfp")), keep.Serialize());
    }

    // The exact file from the same builder is written from its bytes.
    CTestFiles::Write(files.Path("whole_Keep.bfp"), whole);
    CBfpKeep keep;
    keep.SetKeepSource(true);
    ASSERT_TRUE(keep.Load(files.Path("whole_Keep.bfp")));
    EXPECT_TRUE(keep.ReadExactly());
    EXPECT_TRUE(keep.WritesSource());
}

TEST_F(UneditedSaveTest, ABigFileThatEndsEarlyIsEncodedAsBefore)
{
    const std::string source = files.Path("cut.bfp");
    const Bytes whole = CTestFiles::Read(CTestFiles::SharedGame() + "/Data/BigFiles/Tracks/Demo.bfp");
    CTestFiles::Write(source, Bytes(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2)));
    CBfp bfp(nullptr);
    bfp.SetKeepSource(true);
    ASSERT_TRUE(bfp.Load(source));
    EXPECT_FALSE(bfp.ReadExactly());
    EXPECT_FALSE(bfp.WritesSource());
    ASSERT_TRUE(bfp.Save(files.Path("saved.bfp")));
    EXPECT_EQ(CTestFiles::Read(files.Path("saved.bfp")), bfp.Serialize());
}

} // namespace

/*
 * Tests the byte-level reader and writer, the fixed-point conversion, the choice of file kind, and
 * the file helpers that write, read and map files. CByteReader reads little-endian values and
 * returns zero with a truncation flag once input runs short, and CByteWriter keeps only the low
 * bits of each value it is given. CFileKind picks a kind from the path, and its reading form lets
 * the file's bytes overrule a keep name. CFileIO, CAtomicFile and CMappedFile are checked in
 * CTestFiles scratch folders for whole-file replacement, for leaving no temporary file and the old
 * target intact on failure, and for UTF-8 names.
 */
#include "CAtomicFile.h"
#include "CByteReader.h"
#include "CByteWriter.h"
#include "CFileIO.h"
#include "CFileKind.h"
#include "CFixedPoint.h"
#include "CMappedFile.h"
#include "CTestFiles.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <fcntl.h>
#include <filesystem>
#if !defined(_WIN32)
#include <unistd.h>
#endif

TEST(ByteReader, LittleEndianValues)
{
    // Traced: 34 12 gives 0x1234, FF FF gives -1, 00 80 gives 0x8000, which as signed is -32768,
    // 78 56 34 12 gives 0x12345678, and AB is the last byte; all 11 bytes are used, so the reader
    // is at the end without truncation.
    const std::vector<std::uint8_t> bytes = {0x34, 0x12, 0xFF, 0xFF, 0x00, 0x80, 0x78, 0x56, 0x34, 0x12, 0xAB};
    CByteReader in(bytes);
    EXPECT_EQ(in.ReadU16(), 0x1234);
    EXPECT_EQ(in.ReadS16(), -1);
    EXPECT_EQ(in.ReadS16(), -32768);
    EXPECT_EQ(in.ReadU32(), 0x12345678u);
    EXPECT_EQ(in.ReadByte(), 0xAB);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_FALSE(in.Truncated());
}

TEST(ByteReader, ShortReadsGiveZero)
{
    struct Case {
        std::size_t size;
        int width;
    };
    const std::vector<std::uint8_t> bytes = {1, 2, 3};
    // Each case asks for more bytes than the size allows (4 of 3, 2 of 1, 1 of 0, 4 of 0), so a
    // partial value is never returned, only 0.
    const Case cases[] = {{3, 4}, {1, 2}, {0, 1}, {0, 4}};
    for (const Case& c : cases) {
        CByteReader in(bytes.data(), c.size);
        // Each read widens into uint32_t, so one check covers every width.
        std::uint32_t v = c.width == 4 ? in.ReadU32() : c.width == 2 ? in.ReadU16() : in.ReadByte();
        EXPECT_EQ(v, 0u) << "size " << c.size << " width " << c.width;
        EXPECT_TRUE(in.Truncated());
        EXPECT_TRUE(in.AtEnd());
    }
}

TEST(ByteReader, FitCountBoundsCountsByRemainingBytes)
{
    std::vector<std::uint8_t> bytes(100);
    CByteReader in(bytes);
    in.Skip(4);
    // After skipping 4 of 100 bytes, 96 remain; at 32 bytes each only 3 fit, so a million is cut
    // to 3, while 2 already fits and is kept.
    EXPECT_EQ(in.FitCount(1000000, 32), 3u);
    EXPECT_EQ(in.FitCount(2, 32), 2u);
    // Skipping past the end stops at the end instead of wrapping, so Remaining is 0.
    in.Skip(1000);
    EXPECT_EQ(in.Remaining(), 0u);
}

TEST(ByteWriter, WritesLowBitsLittleEndian)
{
    CByteWriter out;
    out.WriteByte(0x1FF);
    out.WriteU16(-1);
    out.WriteU16(0x12345);
    out.WriteS32(-2);
    // Traced: 0x1FF keeps FF; -1 as 16 bits is FF FF; 0x12345 keeps 0x2345, written 45 23; -2 as
    // 32 bits is FE FF FF FF.
    const std::vector<std::uint8_t> expected = {0xFF, 0xFF, 0xFF, 0x45, 0x23, 0xFE, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(out.Data(), expected);
}

TEST(FixedPoint, StoredValuesComeBackUnchanged)
{
    // Extremes and neighbours of powers of two make sure the trip through double loses no bit at
    // either end of the range.
    const std::int32_t values[] = {0,         1,         -1,        65535,   -65535,        65536,
                                   123456789, INT32_MAX, INT32_MIN, 1 << 29, (1 << 29) + 1, -(1 << 30) - 3};
    for (std::int32_t v : values) {
        EXPECT_EQ(CFixedPoint::FromDouble(CFixedPoint::ToDouble(v)), v) << v;
        EXPECT_TRUE(CFixedPoint::Holds(CFixedPoint::ToDouble(v))) << v;
    }
    // What FromDouble would clamp (or make 0) it does not hold.
    for (double d : {32768.5, -32768.51, 1e30, -1e30, std::nan(""), HUGE_VAL, -HUGE_VAL})
        EXPECT_FALSE(CFixedPoint::Holds(d)) << d;
    // 65535 stored units make 1.0; doubles beyond the range clamp to INT32_MAX or INT32_MIN.
    EXPECT_DOUBLE_EQ(CFixedPoint::ToDouble(65535), 1.0);
    EXPECT_EQ(CFixedPoint::FromDouble(1e12), INT32_MAX);
    EXPECT_EQ(CFixedPoint::FromDouble(-1e12), INT32_MIN);
}

TEST(FileKind, ChosenFromTheFileNameOnly)
{
    struct Case {
        const char* path;
        CFileKind::Kind kind;
    };
    // Only the last name counts: a "_keep" in any letter case with either separator makes Keep,
    // but a "_keep" in a folder name does not; .bfa, .lap and .dam pick their kinds, and other
    // names, .m3d included, give BigFile.
    const Case cases[] = {
        {"Data/BigFiles/Data/Oval_Keep.bfp", CFileKind::Keep},
        {"DATA\\OVAL_KEEP.BFP", CFileKind::Keep},
        {"oval_keep.bfp", CFileKind::Keep},
        {"/games/x_keep/Oval.bfp", CFileKind::BigFile},
        {"/games/My_Keep_Files/Oval.bfp", CFileKind::BigFile},
        {"C:\\Games\\x_Keep\\Oval.bfp", CFileKind::BigFile},
        {"Oval.BFA", CFileKind::Archive},
        {"laps/fast.lap", CFileKind::Lap},
        {"Standard.dam", CFileKind::Damage},
        {"car.m3d", CFileKind::BigFile},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CFileKind::FromPath(c.path), c.kind) << c.path;
}

// A file's bytes overrule its name only where they plainly hold models: a
// big file named as a keep file is read as the big file it is.
TEST(FileKind, ModelsInAKeepNameAreReadAsABigFile)
{
    // These byte sets are judged only by the expected outcome: container and bare, which show
    // 'M3D', turn a keep name into BigFile with a note, while keep, zeroLead and empty bytes leave
    // Keep and write no note.
    const std::vector<std::uint8_t> container = {1, 0, 0, 0, 'M', '3', 'D', 0, 9, 9};
    const std::vector<std::uint8_t> bare = {'M', '3', 'D', 0, 9, 9};
    const std::vector<std::uint8_t> keep = {0x40, 0x10, 0, 0, 7, 0, 0, 0, 1, 2};
    const std::vector<std::uint8_t> zeroLead = {0, 0, 0, 0, 'M', '3', 'D', 0};
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        CFileKind::Kind kind;
        // Whether ForReading writes a note saying the bytes overruled the name.
        bool noted;
    };
    const Case cases[] = {
        {"Castle_keep.bfp", container, CFileKind::BigFile, true}, {"Castle_Keep.bfp", bare, CFileKind::BigFile, true},
        {"Castle_Keep.bfp", keep, CFileKind::Keep, false},        {"Castle_Keep.bfp", zeroLead, CFileKind::Keep, false},
        {"Castle_Keep.bfp", {}, CFileKind::Keep, false},          {"Castle.bfp", keep, CFileKind::BigFile, false},
        {"Castle.bfp", container, CFileKind::BigFile, false},
    };
    CTestFiles files;
    for (const Case& c : cases) {
        const std::string path = files.Path(c.name);
        CTestFiles::Write(path, c.bytes);
        std::string note;
        EXPECT_EQ(CFileKind::ForReading(path, &note), c.kind) << c.name << " " << c.bytes.size();
        EXPECT_EQ(!note.empty(), c.noted) << c.name;
    }
    // A missing file falls back to its name, and the note argument may be left out.
    EXPECT_EQ(CFileKind::ForReading(files.Path("missing_Keep.bfp")), CFileKind::Keep);
}

TEST(FileIO, AtomicWriteReplacesWholeFile)
{
    CTestFiles files;
    std::string path = files.Path("a.bin");
    CTestFiles::Write(path, {1, 2, 3});
    ASSERT_TRUE(CFileIO::WriteAtomic(path, {9, 8}));
    EXPECT_EQ(CTestFiles::Read(path), (std::vector<std::uint8_t>{9, 8}));
    // One entry remains, so the replacing write left no temporary file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(files.Dir()), {}), 1);
}

TEST(FileIO, FailedWriteLeavesTargetAndNoTemporaryFile)
{
#if defined(_WIN32)
    GTEST_SKIP() << "folder permissions are POSIX-only (Windows has no write bit on folders)";
#else
    // Root bypasses folder permission bits, so the write would succeed and the test would mean
    // nothing.
    if (geteuid() == 0)
        GTEST_SKIP() << "root ignores folder permissions";
#endif
    CTestFiles files;
    std::string dir = files.Path("ro");
    std::filesystem::create_directory(dir);
    std::string path = dir + "/a.bin";
    CTestFiles::Write(path, {1, 2, 3});
    // Without write permission on the folder no new entry can be made, so the write fails before
    // the target is touched.
    std::filesystem::permissions(dir, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    std::string error;
    EXPECT_FALSE(CFileIO::WriteAtomic(path, {9, 8}, &error));
    // The error message must name the target file.
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_EQ(CTestFiles::Read(path), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
}

TEST(FileIO, MissingFolderIsAFailureNamingTheFile)
{
    CTestFiles files;
    // The write does not create missing folders, and reading the same path fails too.
    std::string path = files.Path("no/such/folder/a.bin");
    std::string error;
    EXPECT_FALSE(CFileIO::WriteAtomic(path, {1}, &error));
    EXPECT_NE(error.find(path), std::string::npos);
    std::vector<std::uint8_t> data;
    EXPECT_FALSE(CFileIO::ReadAll(path, data, &error));
}

// A game folder named in any letters: written, read whole and mapped by
// its UTF-8 name (on Windows also with "\\" between the names).
TEST(FileIO, NamesInAnyLetters)
{
    CTestFiles files;
    // The folder name mixes spaces, accented letters and escaped multi-byte UTF-8; u8path makes
    // the file system read it as UTF-8 on every platform.
    const std::string dir = files.Path("Gäme Ördner \xce\xb1\xce\xb2 \xe6\xb8\xb8\xe6\x88\x8f");
    std::filesystem::create_directory(std::filesystem::u8path(dir));
    const std::string path = dir + "/Träck.bfp";
    ASSERT_TRUE(CFileIO::WriteAtomic(path, {1, 2, 3}));
    // A second write replaces an existing file under the same name.
    ASSERT_TRUE(CFileIO::WriteAtomic(path, {4, 5, 6, 7}));
    std::vector<std::string> names = {path};
#if defined(_WIN32)
    std::string backslashed = path;
    for (char& c : backslashed)
        if (c == '/')
            c = '\\';
    names.push_back(backslashed);
#endif
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        std::vector<std::uint8_t> data;
        std::string error;
        EXPECT_TRUE(CFileIO::ReadAll(name, data, &error)) << error;
        EXPECT_EQ(data, (std::vector<std::uint8_t>{4, 5, 6, 7}));
        CMappedFile mapped;
        ASSERT_TRUE(mapped.Open(name, &error)) << error;
        EXPECT_EQ(std::vector<std::uint8_t>(mapped.Data(), mapped.Data() + mapped.Size()), data);
        // Nothing changed the file after it was mapped.
        EXPECT_TRUE(mapped.Unchanged());
    }
    // Two writes still leave one entry, so no temporary file is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(std::filesystem::u8path(dir)), {}), 1);
}

#if defined(__linux__)
// Bytes the system copies from one file into a safe write: they land where
// the stream stood and the stream writes on after them; from what is not a
// file, nothing is written and the caller writes the bytes itself; a source
// shorter than promised fails the write, leaving the target as it was.
TEST(FileIO, AtomicFileCopiesFromAnotherFile)
{
    CTestFiles files;
    const std::string source = files.Path("source.bin");
    CTestFiles::Write(source, {1, 2, 3, 4, 5});
    const int in = ::open(source.c_str(), O_RDONLY);
    ASSERT_GE(in, 0);
    const std::string target = files.Path("target.bin");
    CTestFiles::Write(target, {7});

    CAtomicFile copy;
    ASSERT_TRUE(copy.Open(target, nullptr));
    copy.Write("\x09", 1);
    // The four copied bytes land after the 0x09, and the next Write follows them, which gives
    // 9,1,2,3,4,8.
    EXPECT_TRUE(copy.CopyFrom(in, 4));
    copy.Write("\x08", 1);
    ASSERT_TRUE(copy.Commit(nullptr));
    EXPECT_EQ(CTestFiles::Read(target), (std::vector<std::uint8_t>{9, 1, 2, 3, 4, 8}));

    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    CAtomicFile fromPipe;
    ASSERT_TRUE(fromPipe.Open(target, nullptr));
    // A pipe is not a file, so CopyFrom returns false and writes nothing; with nothing else
    // written, Commit leaves an empty target.
    EXPECT_FALSE(fromPipe.CopyFrom(pipeEnds[0], 4));
    ASSERT_TRUE(fromPipe.Commit(nullptr));
    EXPECT_TRUE(CTestFiles::Read(target).empty());
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);

    CTestFiles::Write(target, {7});
    CAtomicFile tooShort;
    ASSERT_TRUE(tooShort.Open(target, nullptr));
    // Asking for more than the source holds still returns true here; the shortfall shows only at
    // Commit, which fails and keeps {7}.
    EXPECT_TRUE(tooShort.CopyFrom(in, 6));
    std::string error;
    EXPECT_FALSE(tooShort.Commit(&error));
    EXPECT_NE(error.find(target), std::string::npos) << error;
    EXPECT_EQ(CTestFiles::Read(target), (std::vector<std::uint8_t>{7}));
    // Only source and target remain, with no temporary file from the failed commit.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(files.Dir()), {}), 2);
    ::close(in);
}
#endif

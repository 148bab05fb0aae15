#pragma once

#include "CFileItem.h"
#include "CVector.h"
#include "CPolygon.h"
#include "CVertex.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CAtomicFile;
class CByteReader;
class CByteWriter;
class CMappedFile;
class CReport;
class CWall;
class CWallItem;

// A track's keep file: the physical collision mesh with its block tables,
// the AI lines with their per-point items, the pit, extra and stall lines,
// the track-side cameras, the pit lane records and the boundary.
//
// The file is five sections, each behind a 32-bit size word. The reader
// checks three of the sizes and reports mismatches; the writer recomputes
// only the AI section's size. Everything the program does not understand is
// kept as read, so an unedited file is written back byte for byte (bytes a
// section skips to reach its stated end and bytes after the boundary
// included).
class CBfpKeep : public CFileItem {
public:
    // The AI lines: left wall, racing line, overtaking line, back markers
    // line and right wall.
    static constexpr int kAILineCount = 5;
    // One record of a block table: two words and, when a is 0xFFFF, a run of
    // pairs (CDataPair, owned).
    struct BlockRecord {
        int m_A = 0;
        int m_B = 0;
        CVector m_Pairs{kDataPair};
    };
    using BlockTable = std::vector<std::unique_ptr<BlockRecord>>;
    // Four words of a pit, extra or stall attribute row.
    using Row = std::array<std::uint16_t, 4>;

    // Line positions in the lines list.
    enum LinePosition {
        kLeftWall = 0,
        kRacingLine = 1,
        kOvertakingLine = 2,
        kBackMarkersLine = 3,
        kRightWall = 4,
        kPitLeftWall = 5,
        kPitBestLine = 6,
        kPitRightWall = 7,
        kExtraLine1 = 8,
        kExtraLine2 = 9,
    };

    static constexpr int kMaxRunPairs = 5001;
    // A pair with this second word ends a run (so does one whose first word
    // is 0xFFFF, the start of the next run).
    static constexpr int kRunEndWord = 0xFCFC;
    static constexpr int kMaxStallGroups = 16;
    static constexpr int kAITableWords = 212;
    static constexpr int kCameraRecordSize = 128;
    static constexpr int kPitLaneRecordSize = 80;
    // AI sections are counted in a 16-bit word of the file.
    static constexpr int kMaxAISections = 65535;
    // Physical points within this distance move with a proximity edit.
    static constexpr double kProximityLimit = 1.0;

    // Outcome of the checks that come before adding AI sections.
    enum class AddCheck {
        Ok,
        NoAI,          // no AI lines: "No Keep File i.e. No AI"
        NoSuchSection, // the section to copy does not exist: stop silently
        NothingToAdd,  // zero or negative count: nothing is inserted
        TooMany,       // the count of AI sections would pass the file's limit
    };

    CBfpKeep();
    ~CBfpKeep() override;
    CBfpKeep(const CBfpKeep&) = delete;
    CBfpKeep& operator=(const CBfpKeep&) = delete;

    // Reads a keep file; false (with the reason in error) when the file
    // cannot be read, nothing loaded then.
    bool Load(const std::string& path, std::string* error = nullptr);
    // Reads a keep file held in memory. Damage is reported (LoadMessages)
    // and whatever can be read is loaded.
    void LoadFromBuffer(const std::vector<std::uint8_t>& data);
    void LoadFromBuffer(const std::uint8_t* data, std::size_t size);
    // What the last read found wrong with the section sizes, one message box
    // text each, in file order: "Physical Data Mismatch", "AI Mismatch",
    // "Wall Data Mismatch".
    const std::vector<std::string>& LoadMessages() const { return m_LoadMessages; }

    // Where Save tells "Unk2=%d Size=%d": as a message of its report (the
    // editor shows it in a box) or as a trace line on the output stream
    // (the tool, which prints trace lines only when asked to).
    enum class SizeNote { Message, Trace };
    // Writes the keep file safely: reports "Unk2=%d Size=%d" (stored and new
    // AI size), then writes through a temporary file. On failure reports
    // "Failed to Save Keep file" and the reason, leaves the old file
    // untouched and returns false.
    bool Save(const std::string& path, std::string* error = nullptr, SizeNote note = SizeNote::Message,
              CReport* report = nullptr);
    // The first half of Save, for a set of files put in place together:
    // opens file on path and writes the whole file into its temporary file;
    // newSize receives the new AI size. The caller commits it and shows
    // SizeText. False with the reason (nothing shown).
    bool WriteForSave(const std::string& path, CAtomicFile& file, int& newSize, std::string* error);
    // "Unk2=%d Size=%d": the stored and the new AI size.
    std::string SizeText(int newSize) const;
    // The file's bytes. Sets AI header word 4 and the stall group count
    // from the lists, as the file needs them; newAISize receives the AI
    // section size written.
    std::vector<std::uint8_t> Serialize(int* newAISize = nullptr);

    // For a file written back as it was read (the command-line copy): set
    // before Load, the file stays mapped after reading, and Save writes its
    // bytes back as they are instead of encoding every record, as long as
    // the read found nothing to report or mend (ReadExactly), none of this
    // class's editing functions ran since (the edit count) and the file on
    // disk is still the one read. Changes made through the public members
    // are not counted: set it only where nothing else edits the file.
    void SetKeepSource(bool keep) { m_KeepSource = keep; }
    // Whether the last read met no size mismatch and nothing cut short: the
    // objects then encode to the very bytes read.
    bool ReadExactly() const { return m_ReadExact; }
    // Whether Save would now write the bytes read back as they are.
    bool WritesSource() const;

    void ComputeBounds();

    // Adds the placeholder "subTree" under entry; the branches are filled
    // on the entry's first expansion.
    void FillTree(TreeEntry entry, ITreeSink& tree) override;
    void ExpandSubTree(ITreeSink& tree, TreeEntry entry) override;
    // Fills every branch under entry at once (what the first expansion does).
    void FillBranches(ITreeSink& tree, TreeEntry entry);
    // Gives the entries of the physical points and of the line and
    // boundary points (in branches already filled) their current values.
    void RefreshPointTexts(ITreeSink& tree) const;

    // Holds nothing (no keep file was read into it).
    bool IsEmpty() const { return m_Lines.GetCount() == 0 && m_Points.GetCount() == 0 && m_Walls.GetCount() == 0; }
    // AI sections: one point of each of lines 0-4 and one AI item.
    bool HasAILines() const { return m_Lines.GetCount() > 0; }
    int GetAISectionCount() const;
    AddCheck CheckAddAISections(int index, int count) const;
    // The message a check result shows in the editor; empty for the results
    // that end the command silently.
    static std::string AddCheckMessage(AddCheck check);
    // A description of every result, for the command-line tool.
    static std::string AddCheckText(AddCheck check, int index, int count);
    static const char* NoAIText() { return "No Keep File i.e. No AI"; }

    // Inserts count copies of section index directly after it (points with
    // the same x and y at z = 0, copies of the AI item). A line or the item
    // list without that position is left alone. Returns false and changes
    // nothing when the checks fail.
    bool InsertAISections(int index, int count);
    // Removes sections from..to inclusive from lines 0-4 and the AI items;
    // positions that do not exist are passed over.
    void RemoveAISections(int from, int to);
    // Copies the racing line's points onto line target (2 overtaking, 3
    // back markers) for the first (points of line 0) positions that exist
    // in both lines.
    void CopyBestLine(int target);
    // Moves every physical point within 1.0 of the point's coordinates to
    // (x, y, z), writing "Proximity Edit->" and one "P" per point moved.
    void ProximityEdit(const CVertex& point, double x, double y, double z);

    // Tree names of the lines list's positions.
    static const char* LineName(int position);

    CWall* GetLine(int position) const;
    // The physical points at a triangle's corners (P1, P2, P3), null where
    // the index lies outside the point list; true when all three are there.
    bool GetTriangleCorners(const CPolygon& triangle, CVertex* corners[3]) const;
    // The two points of the first boundary wall that a wall item joins;
    // false (both null) when either index has no point.
    bool GetWallItemPoints(const CWallItem& item, CVertex*& from, CVertex*& to) const;
    int GetCameraCount() const { return static_cast<int>(m_CameraRecords.size() / kCameraRecordSize); }
    int GetPitLaneCount() const { return static_cast<int>(m_PitLaneRecords.size() / kPitLaneRecordSize); }
    // Word w (0-31) of camera record r, and word w (0-19) of pit lane record
    // r; 0 outside.
    std::int32_t CameraWord(int record, int word) const;
    std::int32_t PitLaneWord(int record, int word) const;

    // Tree texts.
    static std::string PhysicalPointText(const CVertex& p);
    static std::string TriangleText(const CPolygon& t);
    static std::string LinePointText(int index, const CVertex& p, bool rawFromFile);
    std::string CameraText(int record) const;
    std::string PitLaneText(int record) const;
    static std::string BlockRecordText(int index, const BlockRecord& record);

    // View flags (settings store, section "Settings").
    bool m_ShowAsWatermark = false;
    bool m_ShowStalls = true;
    bool m_ShowWalls = true;
    bool m_ShowPodiumCamera = true;
    bool m_ShowCameras = true;
    bool m_ShowAI = true;
    bool m_ShowHeightMap = false;
    bool m_ShowBestLine = true;
    bool m_ShowOvertakingLine = true;
    bool m_ShowPassingLine = true;
    bool m_ShowTrack = true;
    bool m_ShowPit = true;
    bool m_ShowNumbers = true;

    // Physical section.
    int m_PhysicalStart = 0;
    std::int32_t m_PhysicalSize = 0;
    int m_HeaderWords[4] = {0, 0, 0, 0};
    int m_DRows = 0;
    int m_NumBlocks[4] = {0, 0, 0, 0};
    int m_HeaderWord10 = 0;
    BlockTable m_BlockTables[4];
    int m_PointCount = 0;
    int m_PointWord = 0;
    CVector m_Points{kVertex};
    int m_TriangleCount = 0;
    int m_TriangleWord = 0;
    CVector m_Triangles{kPolygon};
    int m_IndexCount = 0;
    std::vector<std::uint16_t> m_IndexTable;
    int m_EndOfSubFile1_1 = 0;
    int m_EndOfSubFile1_2 = 0;
    int m_PadWord = 0;
    // Bytes between where the section's contents ended and its stated end,
    // written back in place; and how far the contents ran past that end
    // (those bytes belong to the next section and are written there).
    std::vector<std::uint8_t> m_PhysicalSkipped;
    std::size_t m_PhysicalOverrun = 0;
    CVertex m_Minimum;
    CVertex m_Maximum;

    // AI data section.
    int m_AIStart = 0;
    std::int32_t m_AISize = 0; // "Unk2"
    int m_AIHeader[6] = {0, 0, 0, 0, 0, 0};
    CVector m_Lines{kWall};
    CVector m_AIItems{kAIItem};
    int m_PitHeader[4] = {0, 0, 0, 0};
    std::vector<Row> m_PitRows;
    int m_ExtraHeader[4] = {0, 0, 0, 0};
    std::vector<Row> m_ExtraRows;
    int m_StallGroupCount = 0;
    std::vector<std::array<int, 4>> m_StallHeaders;
    std::vector<std::vector<Row>> m_StallRows;
    CVector m_StallLines{kWall};
    std::uint32_t m_AITable[kAITableWords] = {};
    std::vector<std::uint8_t> m_AISkipped;
    std::size_t m_AIOverrun = 0;

    // Camera and pit lane sections: whole records, raw bytes.
    int m_CameraStart = 0;
    std::int32_t m_CameraSize = 0;
    std::vector<std::uint8_t> m_CameraRecords;
    int m_PitLaneStart = 0;
    std::int32_t m_PitLaneSize = 0;
    std::vector<std::uint8_t> m_PitLaneRecords;

    // Boundary section.
    int m_Offset5 = 0;
    std::int32_t m_BoundarySize = 0; // "Unk5"
    int m_Wall_u1 = 0;
    int m_Wall_u2 = 0;
    int m_Wall_u3 = 0; // boundary points
    int m_Wall_u4 = 0; // wall items
    CVector m_Walls{kWall};
    CVector m_WallItems{kWallItem};
    // Bytes after the boundary section.
    std::vector<std::uint8_t> m_Trailer;
    // The file ended before everything its counts and sizes promise was
    // read (the missing values read as 0).
    bool m_ReadShort = false;

private:
    // Child entry standing for the branches not yet filled; 0 when none.
    TreeEntry m_Placeholder = 0;
    bool m_KeepSource = false;
    bool m_ReadExact = false;
    std::vector<std::string> m_LoadMessages;
    // The file read, kept for an unedited save; the edit count it was read
    // at.
    std::unique_ptr<CMappedFile> m_Source;
    unsigned m_SourceEdits = 0;

    void Clear();
    // Reads the file in data; file, when given, is where data lies.
    void Read(const std::uint8_t* data, std::size_t size, CMappedFile* file);
    // After a read that ended early: the sizes the writer will write, and
    // starts for the sections the file ended before.
    void SettleCutShort(std::size_t fileSize);
    void ReadPhysical(CByteReader& in);
    void ReadBlockTable(CByteReader& in, int table);
    // Makes the words after the block tables end their last run where it
    // ended when read.
    void KeepLastRunEnded();
    void ReadAI(CByteReader& in);
    void ReadBoundary(CByteReader& in);
    CWall* ReadLine(CByteReader& in, int count, bool keepRaw);
    void ReadRows(CByteReader& in, int count, std::vector<Row>& rows);
    std::size_t Fit(CByteReader& in, std::size_t count, std::size_t recordSize);
    // After the file ended inside lines [firstLine, firstLine + lines) and
    // their rows: all keep as many entries as every one holds, and count
    // says so.
    void EvenUp(int firstLine, int lines, std::vector<Row>& rows, int& count);
    // The physical section as the writer writes it: its contents up to the
    // pad word, and its size word's value.
    std::size_t PhysicalContentsSize() const;
    std::size_t PhysicalSize() const;
    // The boundary section's size word as the writer's contents fill it.
    std::size_t BoundarySize() const;

    std::size_t EstimateSize() const;
    // Writes the whole file; returns the AI section's new size.
    int Write(CByteWriter& out);
    void WritePhysical(CByteWriter& out) const;
    // Into a writer of its own, which then holds the section only.
    int WriteAI(CByteWriter& out);
    void WriteBoundary(CByteWriter& out) const;
    static void WriteLine(CByteWriter& out, const CWall* line, int limit);

    void FillPhysical(ITreeSink& tree, TreeEntry parent);
    void FillLine(ITreeSink& tree, TreeEntry parent, const CWall& line, bool rawFromFile);
    // The filled branches whose entries stand for points, for
    // RefreshPointTexts.
    struct PointBranch {
        TreeEntry entry;
        const CWall* line; // null: the physical points
        bool rawFromFile;
    };
    std::vector<PointBranch> m_PointBranches;
};

#pragma once

#include "CFileItem.h"
#include "CVector.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CAtomicFile;
class CByteWriter;
class CM3d;
class CMappedFile;
class CReport;
class CVertex;
class IDocumentLink;

// A BFP big file: a sequence of M3D models, each behind a lead word, or one
// bare model. Knows the roles of the track's models and their view flags.
class CBfp : public CFileItem {
public:
    explicit CBfp(IDocumentLink* document);
    ~CBfp() override;

    // Reads a big file; false (with the reason in error) when the file
    // cannot be read. No model is added then.
    bool Load(const std::string& path, std::string* error = nullptr);
    // Reads a big file held in memory.
    void LoadFromBuffer(const std::vector<std::uint8_t>& data);
    void LoadFromBuffer(const std::uint8_t* data, std::size_t size);
    // The objects file of a track set: read nothing, only be listed.
    void LoadFree(const std::string& /*path*/) {}
    // Writes the big file safely; on failure reports "Failed to Save BFP
    // file" and the reason, leaves the old file as it was and returns false.
    bool Save(const std::string& path, std::string* error = nullptr, CReport* report = nullptr);
    // The first half of Save, for a set of files put in place together:
    // opens file on path and writes the whole file into its temporary file.
    // The caller commits it. False with the reason (nothing shown).
    bool WriteForSave(const std::string& path, CAtomicFile& file, std::string* error);
    std::vector<std::uint8_t> Serialize() const;
    void Write(CByteWriter& out) const;

    // For a file written back as it was read (the command-line copy): set
    // before Load, the file stays mapped after reading, and Save writes its
    // bytes back as they are instead of encoding every record, as long as
    // the read was exact (ReadExactly), ProximityEdit did not run since (the
    // edit count) and the file on disk is still the one read. Changes made
    // to the models themselves are not counted: set it only where nothing
    // else edits the file.
    void SetKeepSource(bool keep) { m_KeepSource = keep; }
    // Whether every model the last read met was whole: the objects then
    // encode to the very bytes read.
    bool ReadExactly() const { return !m_EndedEarly; }
    // Whether Save would now write the bytes read back as they are.
    bool WritesSource() const;

    void FillTree(TreeEntry entry, ITreeSink& tree) override;
    void ExpandSubTree(ITreeSink&, TreeEntry) override {}

    void ProximityEdit(const CVertex& point, double x, double y, double z);

    // The visible models as Wavefront OBJ text, vertices numbered across
    // the whole file; faces receives the number of faces written.
    std::string ExportObj(int* faces = nullptr) const;
    // Writes that text safely to path; false with the reason in error.
    bool ExportObj(const std::string& path, std::string* error, int* faces = nullptr) const;

    // Copies the view flags into the visible flags of the first seven models.
    void ApplyViewFlags();
    void SaveViewFlags();

    static const char* RoleName(int position);

    int GetModelCount() const { return m_Models.GetCount(); }
    CM3d* GetModel(int i) const;

    CVector m_Models{-1};
    IDocumentLink* m_Document;
    bool m_ShowHills = true;
    bool m_ShowTrack = true;
    bool m_ShowCones = true;
    bool m_ShowBarriers = true;
    bool m_ShowTrees = true;
    bool m_ShowWalls = true;
    bool m_ShowObjects = true;
    bool m_SaveFlags = false;
    double m_LookX = 0.0;
    double m_LookY = 0.0;
    double m_LookZ = 0.0;
    int m_SingleModel = 0;
    // Bytes after the last model (a terminating zero word and whatever
    // follows it), written back as they were.
    std::vector<std::uint8_t> m_Trailer;
    // Size of the file last read, to size the output buffer.
    std::size_t m_LoadedSize = 0;
    // Bytes of the file last read that the models took, and whether a
    // model ended before its counts said it would.
    std::size_t m_ModelBytes = 0;
    bool m_EndedEarly = false;
    // What a reader of the file should be told about it: that it ends
    // early, or that most of it is not models (a file that is not what
    // its name says). Empty for a sound file.
    std::vector<std::string> LoadWarnings() const;

private:
    bool m_KeepSource = false;
    // The file read, kept for an unedited save; the edit count it was read
    // at.
    std::unique_ptr<CMappedFile> m_Source;
    unsigned m_SourceEdits = 0;
};

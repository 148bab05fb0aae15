#pragma once

#include "CGltfImportSummary.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CBfp;
class CBfpKeep;
class CGltfPlan;

// Brings a track's glTF export back after it was edited in Blender (or any
// tool that keeps the export's ids): moved vertices, U/V edits, faces
// removed and added, objects moved, copied (new blocks) and, on request,
// deleted, and moved points of the keep file's
// physical mesh, AI lines, pit lane lines and boundary.
//
// Read works everything out and changes nothing; it refuses, with a message
// saying what to do, a glTF it cannot map back whole. Apply then makes the
// changes to the objects; the caller saves them.
//
// The work is done in steps, each a class of its own: which way up the
// file was written (CGltfUpAxis: Blender's "+Y Up" off writes Z up, which
// is turned back), the scene's nodes mapped to the track's placements and
// the keep file's pieces by their whole transforms (CGltfNodeMapper over
// CGltfTrackIndex, with CGltfTransform; a file of selected objects only,
// without the track's root, is placed the same), each placed sub-object's
// mesh is
// compared with the stored one (CGltfMeshChanges, reading primitives with
// CGltfPrimitiveReader), the keep file's pieces likewise
// (CGltfKeepChanges); they fill a plan of changes (CGltfPlan, which applies
// and reverts them) and the summary (CGltfImportSummary). Where the
// glTF's digests differ from the files' (a forced import), each object the
// import changes is checked against the export's record of it
// (CGltfIdentity's object digests, each block's position), and those
// changed on the track since are named: the import sets them back.
//
// Rounding: every coordinate and U/V travels as a float32. A value read
// that equals the float32 the export wrote for the stored value, or that
// converts back to the stored integer, keeps the stored value (and so its
// bytes); any other value is stored as the nearest value the file can hold:
// coordinates to the nearest 1/65535 (the files' unit, halves away from
// zero), U and V to the nearest 1/65535 of the texture (0 to 65535), an
// object's position (its info block's X, Y, Z) to the nearest whole unit.
// A float32 of a coordinate beyond about 256 units is coarser than 1/65535,
// so an untouched vertex there must keep its stored value: it does, by the
// first rule.
class CGltfImport {
public:
    // What the import changes, per file.
    using Summary = CGltfImportSummary;

    // keep may be null: the glTF's keep data is then left alone.
    CGltfImport(CBfp& track, CBfpKeep* keep);
    ~CGltfImport();
    CGltfImport(const CGltfImport&) = delete;
    CGltfImport& operator=(const CGltfImport&) = delete;

    // Digests (CGltfIdentity::Digest) of the files the objects were read
    // from, checked against those the glTF names; an empty digest is not
    // checked. force goes on when they differ.
    void SetSourceDigests(const std::string& track, const std::string& keep)
    {
        m_TrackDigest = track;
        m_KeepDigest = keep;
    }
    void SetForce(bool force) { m_Force = force; }
    // Placements not in the glTF are removed (their blocks, and the
    // sub-objects no block places any more) instead of kept; never from a
    // file of the objects selected in Blender only.
    void SetDeleteMissing(bool remove) { m_DeleteMissing = remove; }
    // After Read: whether the glTF names other digests than those set (a
    // refusal then, unless forced).
    bool DigestsDiffer() const { return m_DigestsDiffer; }

    // Reads a .glb and works out the changes; false with the reason in
    // error (the objects are untouched either way).
    bool Read(const std::uint8_t* data, std::size_t size, std::string* error);
    bool ReadFile(const std::string& path, std::string* error);
    // Makes the changes Read worked out; Revert puts everything back as it
    // was (removed polygons are kept meanwhile, not deleted), and Apply makes
    // the changes again.
    void Apply();
    void Revert();

    const Summary& GetSummary() const { return m_Summary; }
    // The summary as lines of text, per file.
    std::string SummaryText(const std::string& trackName, const std::string& keepName) const;

private:
    CBfp& m_Track;
    CBfpKeep* m_Keep;
    std::string m_TrackDigest;
    std::string m_KeepDigest;
    bool m_Force = false;
    bool m_DeleteMissing = false;
    bool m_DigestsDiffer = false;
    Summary m_Summary;
    std::unique_ptr<CGltfPlan> m_Plan;
};

/*
 * Reads and writes a BFP big file as a list of M3D models plus the bytes after them, so that an
 * unedited read encodes back to the same bytes. Load maps the file and hands its bytes to
 * LoadFromBuffer, which either takes one bare model or walks lead words until a zero one, keeping
 * the rest as a trailer; Write emits the same layout back. The seven view flags come from the
 * settings store at construction, set the visibility of the first seven models as they are read,
 * and go back to the store only when m_SaveFlags is set. Save and WriteForSave go through an
 * atomic file and write either the mapped source bytes unchanged or the re-encoded models.
 */
#include "CBfp.h"

#include "CByteReader.h"
#include "CByteWriter.h"
#include "CCoreServices.h"
#include "CAtomicFile.h"
#include "CFileIO.h"
#include "CMappedFile.h"
#include "CM3d.h"
#include "CText.h"
#include "CVertex.h"
#include "ISettingsStore.h"
#include "CReport.h"

namespace {
// Settings section shared by every view flag key below.
const char* const kBfpSection = "Settings";
}

CBfp::CBfp(IDocumentLink* document) : CFileItem(kBfp), m_Document(document)
{
    ISettingsStore& s = CCoreServices::Settings();
    m_ShowHills = s.GetFlag(kBfpSection, "showHillsM3d", true);
    m_ShowTrack = s.GetFlag(kBfpSection, "showTrackM3d", true);
    m_ShowCones = s.GetFlag(kBfpSection, "showConesM3d", true);
    m_ShowBarriers = s.GetFlag(kBfpSection, "showBarriersM3d", true);
    m_ShowTrees = s.GetFlag(kBfpSection, "showTreesM3d", true);
    m_ShowWalls = s.GetFlag(kBfpSection, "showWallsM3d", true);
    m_ShowObjects = s.GetFlag(kBfpSection, "showObjectsM3d", true);
}

CBfp::~CBfp()
{
    // Only a BFP with m_SaveFlags set writes its view flags back; other instances leave the
    // store's values as they were.
    if (m_SaveFlags)
        SaveViewFlags();
    // Tree entries carry model pointers (see FillTree), so the tree entry is released before the
    // models go.
    ReleaseTreeEntry();
    m_Models.RemoveAll();
}

void CBfp::SaveViewFlags()
{
    ISettingsStore& s = CCoreServices::Settings();
    s.WriteFlag(kBfpSection, "showHillsM3d", m_ShowHills);
    s.WriteFlag(kBfpSection, "showTrackM3d", m_ShowTrack);
    s.WriteFlag(kBfpSection, "showConesM3d", m_ShowCones);
    s.WriteFlag(kBfpSection, "showBarriersM3d", m_ShowBarriers);
    s.WriteFlag(kBfpSection, "showTreesM3d", m_ShowTrees);
    s.WriteFlag(kBfpSection, "showWallsM3d", m_ShowWalls);
    s.WriteFlag(kBfpSection, "showObjectsM3d", m_ShowObjects);
}

bool CBfp::Load(const std::string& path, std::string* error)
{
    auto file = std::make_unique<CMappedFile>();
    // Cleared before the open, so a file that fails to open does not keep the single-model layout
    // of an earlier read.
    m_SingleModel = 0;
    if (!file->Open(path, error))
        return false;
    // LoadFromBuffer drops any kept source, so the mapped file can only be kept after this call.
    LoadFromBuffer(file->Data(), file->Size());
    // The mapping is kept for a verbatim save only when asked for and every model was whole;
    // otherwise it is released when file goes out of scope.
    if (m_KeepSource && ReadExactly()) {
        m_Source = std::move(file);
        // The edit count at this read; WritesSource compares against it, so any later
        // ProximityEdit stops a verbatim save.
        m_SourceEdits = EditCount();
    }
    return true;
}

void CBfp::LoadFromBuffer(const std::vector<std::uint8_t>& data) { LoadFromBuffer(data.data(), data.size()); }

void CBfp::LoadFromBuffer(const std::uint8_t* data, std::size_t size)
{
    // The trailer and counters of an earlier read are reset; m_Models is not cleared here, so new
    // models are added after any already held.
    m_Source.reset();
    m_SingleModel = 0;
    m_Trailer.clear();
    m_LoadedSize = size;
    m_EndedEarly = false;
    CByteReader in(data, size);
    // A buffer starting with these four bytes holds one model with no lead word: it takes no view
    // flag, and everything after it becomes the trailer.
    if (size >= 4 && data[0] == 0x4D && data[1] == 0x33 && data[2] == 0x44 && data[3] == 0x00) {
        CM3d* model = new CM3d(m_Document, 0);
        bool complete = model->Read(in);
        m_Models.Add(model);
        m_SingleModel = 1;
        // m_ModelBytes counts only the model, so the trailer is what LoadWarnings reports as
        // unread.
        m_ModelBytes = in.Tell();
        m_EndedEarly = !complete;
        // The trailer is only taken after a whole model; after an early end it stays empty and
        // nothing past the cut is kept.
        if (complete)
            m_Trailer = in.ReadVector(in.Remaining());
        return;
    }
    // Each model sits behind a non-zero 32-bit lead word, passed to CM3d and written back before
    // it by Write.
    for (;;) {
        std::size_t start = in.Tell();
        std::uint32_t lead = in.ReadU32();
        if (lead == 0) {
            // The terminating word (or the last few bytes) and anything after it.
            in.Seek(start);
            // Seeking back makes the trailer start with the zero word, so Write, which emits only
            // the models' lead words, reproduces the terminator from m_Trailer.
            m_ModelBytes = start;
            m_Trailer = in.ReadVector(in.Remaining());
            break;
        }
        CM3d* model = new CM3d(m_Document, lead);
        bool complete = model->Read(in);
        m_Models.Add(model);
        // The model's one-based position picks its flag: first hills, second track, third objects,
        // fourth barriers, fifth cones, sixth walls, seventh trees; from the eighth on a model
        // keeps the visibility CM3d gave it.
        int n = m_Models.GetCount();
        switch (n) {
        case 1:
            model->m_Visible = m_ShowHills;
            break;
        case 2:
            model->m_Visible = m_ShowTrack;
            break;
        case 3:
            model->m_Visible = m_ShowObjects;
            break;
        case 4:
            model->m_Visible = m_ShowBarriers;
            break;
        case 5:
            model->m_Visible = m_ShowCones;
            break;
        case 6:
            model->m_Visible = m_ShowWalls;
            break;
        case 7:
            model->m_Visible = m_ShowTrees;
            break;
        default:
            break;
        }
        // An incomplete model is still kept, but reading stops with an empty trailer, ReadExactly
        // turns false and Save re-encodes.
        if (!complete) {
            m_ModelBytes = in.Tell();
            m_EndedEarly = true;
            break;
        }
    }
}

std::vector<std::string> CBfp::LoadWarnings() const
{
    std::vector<std::string> lines;
    // Clamped at zero so a model byte count above the loaded size cannot wrap the unsigned
    // subtraction.
    const std::size_t unread = m_LoadedSize > m_ModelBytes ? m_LoadedSize - m_ModelBytes : 0;
    // An early end is reported alone; otherwise more than half must be unread, e.g. a 1000-byte
    // file whose models took 400 bytes leaves 600, and 1200 > 1000 warns.
    if (m_EndedEarly)
        lines.push_back("ends early; only the whole records in it are kept");
    else if (unread * 2 > m_LoadedSize)
        lines.push_back(CText::Format("%zu of its %zu bytes are not part of any model: they are kept unread and "
                                      "written back as they are",
                                      unread, m_LoadedSize));
    return lines;
}

void CBfp::ApplyViewFlags()
{
    // Same order as the switch in LoadFromBuffer, so flags[i] belongs to the (i+1)-th model read.
    const bool flags[7] = {m_ShowHills, m_ShowTrack, m_ShowObjects, m_ShowBarriers,
                           m_ShowCones, m_ShowWalls, m_ShowTrees};
    // A bare single model takes no flag, as at load.
    if (m_SingleModel)
        return;
    for (int i = 0; i < 7 && i < m_Models.GetCount(); ++i)
        m_Models.At<CM3d>(i)->m_Visible = flags[i];
}

std::vector<std::uint8_t> CBfp::Serialize() const
{
    CByteWriter out;
    // The last read's size plus some slack, so re-encoding an unedited file rarely grows the
    // buffer.
    out.Reserve(m_LoadedSize + 64);
    Write(out);
    return out.Take();
}

void CBfp::Write(CByteWriter& out) const
{
    // The single-model layout has no lead word; the list layout puts each model's own lead word
    // before it.
    if (m_SingleModel) {
        if (CM3d* model = m_Models.At<CM3d>(0))
            model->Write(out);
    } else {
        for (int i = 0; i < m_Models.GetCount(); ++i) {
            const CM3d* model = m_Models.At<CM3d>(i);
            out.WriteU32(model->m_LeadWord);
            model->Write(out);
        }
    }
    // In the list layout the trailer begins with the terminating zero word, so it must follow the
    // last model for the file to end as it was read.
    out.WriteBytes(m_Trailer);
}

// All three must hold: a source was kept, no edit was noted since the read, and the file on disk
// is still the one mapped.
bool CBfp::WritesSource() const { return m_Source && EditCount() == m_SourceEdits && m_Source->Unchanged(); }

bool CBfp::WriteForSave(const std::string& path, CAtomicFile& file, std::string* error)
{
    if (!file.Open(path, error))
        return false;
    if (WritesSource()) {
        // Unedited since an exact read: the file's own bytes.
        m_Source->WriteTo(file);
    } else {
        // Streams straight into the atomic file; Flush hands over what the writer still buffers
        // before the caller commits.
        CByteWriter out;
        out.SetSink(&file);
        Write(out);
        out.Flush();
    }
    return true;
}

bool CBfp::Save(const std::string& path, std::string* error, CReport* report)
{
    std::string why;
    CAtomicFile file;
    bool ok = WriteForSave(path, file, &why);
    // Commit runs only after a whole write, so a failed write leaves the old file untouched and
    // why holds its reason.
    if (ok)
        ok = file.Commit(&why); // fails with the reason when a write failed
    if (!ok) {
        if (error)
            *error = why;
        // The program's words first, then which file and why.
        if (report) {
            // With a report the user sees the message and the trace gets the bare reason; without
            // one the reason goes to the core output stream.
            report->Message("Failed to Save BFP file\n" + why);
            report->Trace(why);
        } else {
            CCoreServices::Out() << why << std::endl;
        }
        return false;
    }
    return true;
}

const char* CBfp::RoleName(int position)
{
    // Only positions 0 to 2 have role names; FillTree shows every later model as "Unknown".
    switch (position) {
    case 0:
        return "Scenery";
    case 1:
        return "Road";
    case 2:
        return "Objects";
    default:
        return "Unknown";
    }
}

void CBfp::FillTree(TreeEntry entry, ITreeSink& tree)
{
    int n = m_Models.GetCount();
    for (int i = 0; i < n; ++i) {
        CM3d* model = m_Models.At<CM3d>(i);
        // Labels read e.g. "subFiles = 0 of 3 Scenery"; the entry's data is the model, which then
        // fills its own subtree below it.
        TreeEntry e = tree.AddTreeEntry(entry, CText::Format("subFiles = %d of %d %s", i, n, RoleName(i)), 2);
        tree.SetEntryData(e, model);
        model->FillTree(e, tree);
    }
}

void CBfp::ProximityEdit(const CVertex& point, double x, double y, double z)
{
    // Measure every vertex from where the edited point was, even after the
    // point itself has moved.
    NoteEdit();
    // NoteEdit above makes WritesSource false; point is copied because it may be a vertex of one
    // of these models.
    CVertex from(point.m_X, point.m_Y, point.m_Z);
    for (int i = 0; i < m_Models.GetCount(); ++i)
        m_Models.At<CM3d>(i)->ProximityEdit(from, x, y, z);
}

CM3d* CBfp::GetModel(int i) const { return m_Models.At<CM3d>(i); }

std::string CBfp::ExportObj(int* faces) const
{
    std::string out;
    int vertexTotal = 0, written = 0;
    // vertexTotal carries on from model to model, so OBJ face indices of a later model start after
    // the vertices of those before it.
    for (int i = 0; i < m_Models.GetCount(); ++i)
        written += m_Models.At<CM3d>(i)->ExportObj(out, vertexTotal);
    if (faces)
        *faces = written;
    return out;
}

bool CBfp::ExportObj(const std::string& path, std::string* error, int* faces) const
{
    // The text goes to the file a piece at a time as it is made.
    CAtomicFile file;
    if (!file.Open(path, error))
        return false;
    // Pieces of 1 MiB; the extra quarter reserved leaves room past the limit, since text is only
    // drained when a model calls drain.
    constexpr std::size_t kPiece = std::size_t(1) << 20;
    std::string text;
    text.reserve(kPiece + (kPiece >> 2));
    auto drain = [&file](std::string& out) {
        // Writes and empties the text only once it holds at least a piece, so the file gets few
        // large writes.
        if (out.size() >= kPiece) {
            file.Write(out.data(), out.size());
            out.clear();
        }
    };
    int vertexTotal = 0, written = 0;
    for (int i = 0; i < m_Models.GetCount(); ++i)
        written += m_Models.At<CM3d>(i)->ExportObj(text, vertexTotal, drain);
    // The last piece, smaller than the limit; a failed write shows up in Commit's result.
    file.Write(text.data(), text.size());
    if (faces)
        *faces = written;
    return file.Commit(error);
}

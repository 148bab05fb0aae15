/*
 * Turns a track and an optional keep file into binary glTF. Build adds a rotated root node, hands
 * the models and keep data to AddModels and AddKeep, lets the builder lay out the buffer, and
 * attaches the identity extras to one scene. Serialize writes that document to memory, and Write
 * streams it through an atomic file; each call resets the summary and rebuilds everything. Static
 * helpers turn names into JSON text and sRGB into linear values, and pick out line points and
 * boundary segments.
 */
#include "CGltfExport.h"

#include "CGltfExportDetail.h"

#include "CAtomicFile.h"
#include "CBfp.h"
#include "CBfpKeep.h"
#include "CGltfIdentity.h"
#include "CKeepLook.h"
#include "CTextureArchives.h"
#include "CVertex.h"
#include "CWall.h"
#include "CWallItem.h"

#include <tiny_gltf.h>

#include <cmath>
#include <cstddef>
#include <ostream>
#include <sstream>
#include <streambuf>

using namespace gltfexport;

namespace {

// -90 degrees about x: (x, y, z) becomes (x, z, -y), so the game's height
// is glTF's up.
const double kHalfSqrt2 = 0.70710678118654752440;

// Hands what a std::ostream writes on to an atomic file.
class CAtomicStreamBuf : public std::streambuf {
public:
    explicit CAtomicStreamBuf(CAtomicFile& file) : m_File(file) {}
    bool Failed() const { return m_Failed; }

protected:
    // Reporting 0 bytes on failure makes the ostream set badbit; m_Failed lets Write tell a file
    // error from a writer error.
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        if (m_File.Write(s, static_cast<std::size_t>(n)))
            return n;
        m_Failed = true;
        return 0;
    }
    int_type overflow(int_type c) override
    {
        // An eof argument carries no character, so nothing is written and not_eof signals success.
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        const char ch = traits_type::to_char_type(c);
        if (m_File.Write(&ch, 1))
            return c;
        m_Failed = true;
        return traits_type::eof();
    }

private:
    CAtomicFile& m_File;
    bool m_Failed = false;
};

} // namespace

CGltfExport::CGltfExport(const CBfp& track, const CTextureArchives* textures, const CBfpKeep* keep)
    : m_Track(track), m_Textures(textures), m_Keep(keep)
{
}

const char* CGltfExport::GroupName(int position)
{
    static const char* const kNames[] = {"Scenery", "Road", "Objects", "Barriers", "Cones", "Walls", "Trees"};
    return position >= 0 && position < 7 ? kNames[position] : "Unknown";
}

std::string CGltfExport::NameText(const std::string& raw)
{
    std::string out;
    out.reserve(raw.size());
    for (unsigned char c : raw) {
        // Control bytes and DEL become '?', ASCII passes through, and bytes 0x80-0xFF are Latin-1
        // code points encoded as two UTF-8 bytes; for example 0xE9 gives 0xC3 0xA9.
        if (c < 0x20 || c == 0x7F) {
            out += '?';
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::vector<CGltfIdentity::Point> CGltfExport::LinePoints(const CWall& line)
{
    std::vector<CGltfIdentity::Point> points;
    for (int i = 0; i < line.m_Points.GetCount(); ++i) {
        const CVertex* p = line.m_Points.At<CVertex>(i);
        // Stops at the first gap point, so no point after it is written even if more follow.
        if (CKeepLook::IsGap(*p))
            break;
        points.push_back({static_cast<float>(p->m_X), static_cast<float>(p->m_Y), 0.f});
    }
    return points;
}

std::vector<std::pair<int, int>> CGltfExport::BoundarySegments(const CBfpKeep& keep)
{
    std::vector<std::pair<int, int>> segments;
    for (int i = 0; i < keep.m_WallItems.GetCount(); ++i) {
        const CWallItem* item = keep.m_WallItems.At<CWallItem>(i);
        CVertex* from = nullptr;
        CVertex* to = nullptr;
        // Items whose points cannot be resolved are skipped; a segment holds the item's point
        // indices, not the resolved vertices.
        if (keep.GetWallItemPoints(*item, from, to))
            segments.emplace_back(item->m_From, item->m_To);
    }
    return segments;
}

double CGltfExport::LinearFromSrgb(double value)
{
    // The sRGB transfer curve: linear below 0.04045, otherwise the power curve; for example, 0.5
    // gives about 0.214.
    if (value <= 0.04045)
        return value / 12.92;
    return std::pow((value + 0.055) / 1.055, 2.4);
}

namespace {
// Fills the builder's document from the sources; the summary tells what
// went in.
void Build(CBuilder& b, const CBfp& track, const CBfpKeep* keep, const std::string& name,
           const CGltfExport::Source& trackSource, const CGltfExport::Source& keepSource)
{
    const int root = b.AddNode(name, -1, {{"group", Text("root")}});
    // Quaternion (x, y, z, w) for -90 degrees about x: sin(-45°) and cos(45°).
    b.Model().nodes[static_cast<std::size_t>(root)].rotation = {-kHalfSqrt2, 0.0, 0.0, kHalfSqrt2};
    AddModels(b, track, root);
    if (keep)
        AddKeep(b, *keep, root);
    // Must follow every mesh and image added above, since Finish assigns buffer views to all
    // accessors and images present at that point.
    b.Finish();
    tinygltf::Scene scene;
    scene.name = CGltfExport::NameText(name);
    tinygltf::Value::Object identity{{"format", Int(CGltfIdentity::kFormatVersion)}};
    identity["bigfile"] = tinygltf::Value(tinygltf::Value::Object{
        {"name", Text(CGltfExport::NameText(trackSource.name))}, {"digest", Text(trackSource.digest)}});
    if (keep)
        identity["keep"] = tinygltf::Value(tinygltf::Value::Object{
            {"name", Text(CGltfExport::NameText(keepSource.name))}, {"digest", Text(keepSource.digest)}});
    scene.extras = Extras(std::move(identity));
    scene.nodes.push_back(root);
    b.Model().scenes.push_back(scene);
    b.Model().defaultScene = 0;
}
} // namespace

bool CGltfExport::Serialize(std::vector<std::uint8_t>& out, std::string* error, Summary* summary) const
{
    Summary local;
    Summary& s = summary ? *summary : local;
    // Resets the caller's summary so counts from an earlier export do not carry over.
    s = Summary();
    CBuilder b(m_Textures, s);
    Build(b, m_Track, m_Keep, m_SceneName, m_TrackSource, m_KeepSource);
    std::ostringstream stream;
    tinygltf::TinyGLTF writer;
    // Writes binary glTF without pretty printing; a failed string stream counts as a failure too.
    if (!writer.WriteGltfSceneToStream(&b.Model(), stream, false, true) || !stream) {
        if (error)
            *error = "cannot build the glTF data";
        return false;
    }
    const std::string bytes = stream.str();
    out.assign(bytes.begin(), bytes.end());
    return true;
}

bool CGltfExport::Write(const std::string& path, std::string* error, Summary* summary) const
{
    Summary local;
    Summary& s = summary ? *summary : local;
    s = Summary();
    CBuilder b(m_Textures, s);
    Build(b, m_Track, m_Keep, m_SceneName, m_TrackSource, m_KeepSource);
    CAtomicFile file;
    if (!file.Open(path, error))
        return false;
    CAtomicStreamBuf buf(file);
    std::ostream stream(&buf);
    tinygltf::TinyGLTF writer;
    const bool written = writer.WriteGltfSceneToStream(&b.Model(), stream, false, true);
    stream.flush();
    // A writer failure with no stream error means the document itself could not be encoded, so the
    // temporary file is dropped here with that reason.
    if (!written && !buf.Failed()) {
        file.Abort();
        if (error)
            *error = "cannot write " + path + ": the glTF data could not be built";
        return false;
    }
    // A failed write makes the commit fail with its reason.
    return file.Commit(error);
}

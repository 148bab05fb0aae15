/*
 * Reads a .glb that this program exported and Blender edited, and turns it into a plan of track
 * and keep changes that can be applied or reverted later. Read loads the binary from memory and
 * refuses files without the export's scene identity, with a newer format, or (unless forced) from
 * another big file or keep file. It then maps nodes to placements, compares placed sub-objects'
 * meshes, settles missing placements and finally reads the keep pieces. Any refusal or read error
 * ends the attempt with a message and no plan; only a complete run replaces the stored plan and
 * summary, which Apply and Revert then use.
 */
#include "CGltfImport.h"

#include "CBfp.h"
#include "CBfpKeep.h"
#include "CFileIO.h"
#include "CGltfExtras.h"
#include "CGltfIdentity.h"
#include "CGltfKeepChanges.h"
#include "CGltfMeshChanges.h"
#include "CGltfModelEdit.h"
#include "CGltfNodeMapper.h"
#include "CGltfPlan.h"
#include "CGltfRefusal.h"
#include "CGltfTrackIndex.h"
#include "CGltfUpAxis.h"
#include "CM3d.h"
#include "CM3dInfo.h"
#include "CM3dSubObject.h"
#include "CText.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

namespace {

// Images are not decoded; returning true lets loading go on without them.
bool NoImages(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*)
{
    return true;
}
// An outside file is never read: the reader is told it is there so that it
// asks for it, and then gets the reason.
bool AnyFileExists(const std::string&, void*) { return true; }
std::string SamePath(const std::string& path, void*) { return path; }
bool NoRead(std::vector<unsigned char>*, std::string* err, const std::string& path, void*)
{
    if (err)
        *err += "the glTF names an outside file (" + path + "); only a .glb with everything inside is read\n";
    return false;
}
bool NoWrite(std::string*, const std::string&, const std::vector<unsigned char>&, void*) { return false; }

// The .glb's document; refused when it cannot be read whole.
void Load(const std::uint8_t* data, std::size_t size, tinygltf::Model& model)
{
    // The loader takes the size as unsigned, and a .glb header holds its length in 32 bits, so
    // anything larger is refused before the cast.
    if (size > 0xFFFFFFFFu)
        CGltfRefusal::Refuse("the file is too large for a .glb");
    tinygltf::TinyGLTF loader;
    loader.SetImageLoader(NoImages, nullptr);
    loader.SetFsCallbacks(tinygltf::FsCallbacks{AnyFileExists, SamePath, NoRead, NoWrite, nullptr});
    std::string err, warn;
    // The header's magic is checked before the loader runs, so a file that is not a .glb gets a
    // plain message.
    if (size < 12 || std::memcmp(data, "glTF", 4) != 0)
        CGltfRefusal::Refuse("not a binary glTF (.glb) file");
    if (!loader.LoadBinaryFromMemory(&model, &err, &warn, data, static_cast<unsigned>(size))) {
        // The reader's reason as a clause of this message.
        while (!err.empty() && (err.back() == '\n' || err.back() == '.' || err.back() == ' '))
            err.pop_back();
        CGltfRefusal::Refuse("not a readable .glb (broken or cut short?): " + err);
    }
    // Required extensions, and those that change what the data means even
    // where a file only says it uses them.
    std::vector<std::string> unreadable = model.extensionsRequired;
    // A used extension from this list is added once, even when the file does not require it.
    for (const std::string& e : model.extensionsUsed)
        if ((e == "KHR_draco_mesh_compression" || e == "EXT_meshopt_compression" || e == "KHR_mesh_quantization" ||
             e == "EXT_mesh_gpu_instancing") &&
            std::find(unreadable.begin(), unreadable.end(), e) == unreadable.end())
            unreadable.push_back(e);
    if (!unreadable.empty()) {
        std::string names;
        for (const std::string& e : unreadable)
            names += (names.empty() ? "" : ", ") + e;
        CGltfRefusal::Refuse("the glTF uses " + names +
                             ", which the import cannot read: export from Blender without Draco compression, without "
                             "mesh quantization and without GPU instancing");
    }
}

// Whether v (extras) holds anything.
bool HasValue(const tinygltf::Value& v)
{
    // An empty object counts as nothing; any non-null value of another type counts.
    return v.IsObject() ? !v.Get<tinygltf::Value::Object>().empty() : v.Type() != tinygltf::NULL_TYPE;
}

// A glTF whose scene carries no ids of the export: either Blender left the
// custom properties out, or the file was never an export of this program.
[[noreturn]] void RefuseWithoutScene(const tinygltf::Model& model)
{
    // Searches scenes, nodes, meshes and materials for the export's identity and for any extras at
    // all, and picks the message by what it finds. Identity somewhere but not on a scene points at
    // the Blender setting, other extras mean a foreign file, and nothing at all names both causes.
    bool ids = false, extras = false;
    auto look = [&](const tinygltf::Value& v) {
        ids |= CGltfExtras::Identity(v) != nullptr;
        extras |= HasValue(v);
    };
    for (const tinygltf::Scene& s : model.scenes)
        look(s.extras);
    for (const tinygltf::Node& n : model.nodes)
        look(n.extras);
    for (const tinygltf::Mesh& m : model.meshes)
        look(m.extras);
    for (const tinygltf::Material& m : model.materials)
        look(m.extras);
    const std::string route = "export the track with this program's glTF export, edit that file in Blender and "
                              "export it with the ZelkaEditor preset";
    if (ids)
        CGltfRefusal::Refuse("the glTF has no ids of this program's export (scene extras): " +
                             std::string(CGltfExtras::kExtrasHint));
    if (extras)
        CGltfRefusal::Refuse(
            "the glTF is not an export of this program: it has no track ids at all (its objects came from "
            "elsewhere): " +
            route);
    CGltfRefusal::Refuse(
        "the glTF has no track ids at all: it is not an export of this program, or Blender wrote it without "
        "Include > Custom Properties (export_extras=True): " +
        route);
}

// The placements the glTF lacks: a block all of whose placements are
// missing is removed, others are kept and named.
void MissingPlacements(CGltfTrackIndex& index, bool remove, CGltfPlan& plan, CGltfImportSummary& summary)
{
    // For each (model, block) pair: whether every placement is missing, and the labels of the
    // missing ones.
    std::map<std::pair<int, int>, std::pair<bool, std::vector<std::string>>> blocks; // -> all missing, labels
    for (const CGltfTrackIndex::Placement& p : index.Placements()) {
        auto& b = blocks.try_emplace({p.model, p.block}, true, std::vector<std::string>()).first->second;
        // Starts true and stays true only if no placement of the block was seen.
        b.first &= !p.seen;
        if (!p.seen)
            b.second.push_back(p.label);
    }
    for (auto& [at, b] : blocks) {
        CM3d* model = index.Track().GetModel(at.first);
        // A model keeps its first block.
        if (remove && b.first && at.second > 0) {
            plan.EditOf(*model).Remove(model->m_Blocks.At<CM3dInfo>(at.second));
            summary.placementsRemoved.insert(summary.placementsRemoved.end(), b.second.begin(), b.second.end());
        } else {
            summary.objectsMissing.insert(summary.objectsMissing.end(), b.second.begin(), b.second.end());
        }
    }
    // Finish on each model edit in the plan returns the sub-objects it removes, and each one is
    // reported by the label the index holds for it.
    for (auto& edit : plan.models)
        for (const CM3dSubObject* sub : edit->Finish())
            for (const CGltfTrackIndex::SubInfo& info : index.Subs())
                if (info.sub == sub)
                    summary.subObjectsRemoved.push_back(info.label);
}

} // namespace

CGltfImport::CGltfImport(CBfp& track, CBfpKeep* keep) : m_Track(track), m_Keep(keep) {}

CGltfImport::~CGltfImport() = default;

bool CGltfImport::ReadFile(const std::string& path, std::string* error)
{
    std::vector<std::uint8_t> data;
    if (!CFileIO::ReadAll(path, data, error))
        return false;
    return Read(data.data(), data.size(), error);
}

bool CGltfImport::Read(const std::uint8_t* data, std::size_t size, std::string* error)
{
    // Clears the previous result first, so a failed read leaves no plan or summary from an earlier
    // one.
    m_Plan.reset();
    m_Summary = Summary();
    m_DigestsDiffer = false;
    auto plan = std::make_unique<CGltfPlan>();
    Summary summary;
    try {
        tinygltf::Model model;
        Load(data, size, model);
        // The first scene carrying the identity is used; other scenes are ignored.
        auto withIds = std::find_if(model.scenes.begin(), model.scenes.end(), [](const tinygltf::Scene& s) {
            return CGltfExtras::Identity(s.extras) != nullptr;
        });
        const tinygltf::Scene* scene = withIds == model.scenes.end() ? nullptr : &*withIds;
        if (!scene)
            RefuseWithoutScene(model);
        const tinygltf::Value* id = CGltfExtras::Identity(scene->extras);
        int format = 0;
        // A missing, non-integer, zero or negative format is refused as damaged ids.
        if (!CGltfExtras::IntField(id, "format", format) || format < 1)
            CGltfRefusal::Refuse("the glTF's ids are damaged (no format version)");
        if (format > CGltfIdentity::kFormatVersion)
            CGltfRefusal::Refuse(
                CText::Format("the glTF was made by a newer version of this program (format %d)", format));
        // Both look-ups give an empty text when the file entry or its field is absent.
        auto digest = [&](const char* file) {
            if (!id->Has(file))
                return std::string();
            return CGltfExtras::TextField(&id->Get(file), "digest");
        };
        auto name = [&](const char* file) {
            return id->Has(file) ? CGltfExtras::TextField(&id->Get(file), "name") : std::string();
        };
        // A set track digest with no bigfile digest in the file counts as another track, whereas
        // the keep check needs both digests to be set.
        const bool otherTrack = !m_TrackDigest.empty() && digest("bigfile") != m_TrackDigest;
        const bool otherKeep =
            m_Keep && !m_KeepDigest.empty() && !digest("keep").empty() && digest("keep") != m_KeepDigest;
        m_DigestsDiffer = otherTrack || otherKeep;
        // With m_Force the refusals are skipped, but m_DigestsDiffer still tells each stage below
        // that things may have changed since the export.
        if (!m_Force && otherTrack)
            CGltfRefusal::Refuse("the glTF was exported from another big file (" + name("bigfile") +
                                 ", or it has changed since): its digest differs");
        if (!m_Force && otherKeep)
            CGltfRefusal::Refuse("the glTF was exported with another keep file (" + name("keep") +
                                 ", or it has changed since): its digest differs");

        // The nodes to the track's placements and keep pieces, then each
        // placed sub-object's mesh, then the keep file's pieces.
        CGltfTrackIndex index(m_Track);
        // The axis orientation is decided once and passed to every stage that reads positions.
        const bool zUp = CGltfUpAxis::IsZUp(model, index, m_Keep);
        if (zUp)
            summary.notes.push_back("the glTF was exported with +Y Up off (Z up); its axes were turned back");
        CGltfNodeMapper nodes(model, zUp, index, *plan, summary);
        nodes.CheckChangesSince(m_DigestsDiffer);
        nodes.Run(*scene);
        // No root node means Blender exported only a selection.
        summary.onlySelected = !nodes.HasRoot();
        CGltfMeshChanges meshes(model, zUp, *plan, summary);
        meshes.CheckChangesSince(m_DigestsDiffer);
        for (const CGltfTrackIndex::SubInfo& info : index.Subs())
            if (info.mesh >= 0)
                meshes.Add(info);
        // Deletion is turned off for a selection export, since objects absent from it were not
        // deleted.
        MissingPlacements(index, m_DeleteMissing && !summary.onlySelected, *plan, summary);
        nodes.NameNewBlocks();
        if (m_DeleteMissing && summary.onlySelected && !summary.objectsMissing.empty())
            summary.notes.push_back("nothing was deleted: the glTF holds only the objects selected in Blender, so "
                                    "the others are missing without having been deleted");
        // Keep nodes found without a keep file are reported as not imported rather than refused.
        if (m_Keep) {
            CGltfKeepChanges keep(model, zUp, *m_Keep, nodes.KeepNodes(), *plan, summary);
            keep.CheckChangesSince(m_DigestsDiffer);
            keep.Run();
        } else if (!nodes.KeepNodes().empty())
            summary.notImported.push_back("the keep data (no keep file given)");
        plan->TakeBefore();
    } catch (const CGltfRefusal& r) {
        if (error)
            *error = r.Message();
        return false;
    } catch (const std::bad_alloc&) {
        if (error)
            *error = "not enough memory to read the glTF";
        return false;
    } catch (const std::exception& e) {
        if (error)
            *error = std::string("not a readable .glb (broken or cut short?): ") + e.what();
        return false;
    }
    // Only a complete run reaches this point and replaces the stored plan and summary.
    m_Plan = std::move(plan);
    m_Summary = std::move(summary);
    return true;
}

void CGltfImport::Apply()
{
    // Without a plan from a successful Read, Apply and Revert do nothing.
    if (m_Plan)
        m_Plan->Apply();
}

void CGltfImport::Revert()
{
    if (m_Plan)
        m_Plan->Revert();
}

std::string CGltfImport::SummaryText(const std::string& trackName, const std::string& keepName) const
{
    return m_Summary.Text(trackName, keepName, m_Keep != nullptr);
}

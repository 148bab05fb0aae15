#include "CGltfImport.h"

#include "CBfp.h"
#include "CBfpKeep.h"
#include "CFileIO.h"
#include "CGltfExtras.h"
#include "CGltfIdentity.h"
#include "CGltfKeepChanges.h"
#include "CGltfMeshChanges.h"
#include "CGltfNodeMapper.h"
#include "CGltfPlan.h"
#include "CGltfRefusal.h"
#include "CGltfTrackIndex.h"
#include "CText.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cstring>

namespace {

[[noreturn]] void Refuse(const std::string& message) { CGltfRefusal::Refuse(message); }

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
    if (size > 0xFFFFFFFFu)
        Refuse("the file is too large for a .glb");
    tinygltf::TinyGLTF loader;
    loader.SetImageLoader(NoImages, nullptr);
    loader.SetFsCallbacks(tinygltf::FsCallbacks{AnyFileExists, SamePath, NoRead, NoWrite, nullptr});
    std::string err, warn;
    if (size < 12 || std::memcmp(data, "glTF", 4) != 0)
        Refuse("not a binary glTF (.glb) file");
    if (!loader.LoadBinaryFromMemory(&model, &err, &warn, data, static_cast<unsigned>(size))) {
        while (!err.empty() && err.back() == '\n')
            err.pop_back();
        Refuse("not a readable .glb (broken or cut short?): " + err);
    }
    // Required extensions, and those that change what the data means even
    // where a file only says it uses them.
    std::vector<std::string> unreadable = model.extensionsRequired;
    for (const std::string& e : model.extensionsUsed)
        if ((e == "KHR_draco_mesh_compression" || e == "EXT_meshopt_compression" || e == "KHR_mesh_quantization" ||
             e == "EXT_mesh_gpu_instancing") &&
            std::find(unreadable.begin(), unreadable.end(), e) == unreadable.end())
            unreadable.push_back(e);
    if (!unreadable.empty()) {
        std::string names;
        for (const std::string& e : unreadable)
            names += (names.empty() ? "" : ", ") + e;
        Refuse("the glTF uses " + names +
               ", which the import cannot read: export from Blender without Draco compression, without "
               "mesh quantization and without GPU instancing");
    }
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
    m_Plan.reset();
    m_Summary = Summary();
    auto plan = std::make_unique<CGltfPlan>();
    Summary summary;
    try {
        tinygltf::Model model;
        Load(data, size, model);
        auto withIds = std::find_if(model.scenes.begin(), model.scenes.end(), [](const tinygltf::Scene& s) {
            return CGltfExtras::Identity(s.extras) != nullptr;
        });
        const tinygltf::Scene* scene = withIds == model.scenes.end() ? nullptr : &*withIds;
        if (!scene)
            Refuse("the glTF has no ids of this program's export (scene extras): " +
                   std::string(CGltfExtras::kExtrasHint));
        const tinygltf::Value* id = CGltfExtras::Identity(scene->extras);
        int format = 0;
        if (!CGltfExtras::IntField(id, "format", format) || format < 1)
            Refuse("the glTF's ids are damaged (no format version)");
        if (format > CGltfIdentity::kFormatVersion)
            Refuse(CText::Format("the glTF was made by a newer version of this program (format %d)", format));
        auto digest = [&](const char* file) {
            if (!id->Has(file))
                return std::string();
            return CGltfExtras::TextField(&id->Get(file), "digest");
        };
        auto name = [&](const char* file) {
            return id->Has(file) ? CGltfExtras::TextField(&id->Get(file), "name") : std::string();
        };
        if (!m_Force && !m_TrackDigest.empty() && digest("bigfile") != m_TrackDigest)
            Refuse("the glTF was exported from another big file (" + name("bigfile") +
                   ", or it has changed since): its digest differs; --force imports it anyway");
        if (!m_Force && m_Keep && !m_KeepDigest.empty() && !digest("keep").empty() && digest("keep") != m_KeepDigest)
            Refuse("the glTF was exported with another keep file (" + name("keep") +
                   ", or it has changed since): its digest differs; --force imports it anyway");

        // The nodes to the track's placements and keep pieces, then each
        // placed sub-object's mesh, then the keep file's pieces.
        CGltfTrackIndex index(m_Track);
        CGltfNodeMapper nodes(model, index, *plan, summary);
        nodes.Run(*scene);
        CGltfMeshChanges meshes(model, *plan, summary);
        for (const CGltfTrackIndex::SubInfo& info : index.Subs())
            if (info.mesh >= 0)
                meshes.Add(info);
        for (const CGltfTrackIndex::Placement& p : index.Placements())
            if (!p.seen)
                summary.objectsMissing.push_back(index.SubOfPlacement(p).label);
        if (m_Keep)
            CGltfKeepChanges(model, *m_Keep, nodes.KeepNodes(), *plan, summary).Run();
        else if (!nodes.KeepNodes().empty())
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
    m_Plan = std::move(plan);
    m_Summary = std::move(summary);
    return true;
}

void CGltfImport::Apply()
{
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

/*
 * tree, copy and info for big files and bare models, each read into a CBfp with LoadOrFail. Copy
 * and Info hand the file object to ctx.keepUntilExit, so it is freed at process exit rather than
 * on return; Tree keeps its object on the stack. Copy writes through SaveWithBackup, and Info sums
 * the counts of every model and sub-object into one text report.
 */
#include "CBigFileCommands.h"

#include "CBfp.h"
#include "CM3d.h"
#include "CM3dInfo.h"
#include "CM3dSubObject.h"
#include "CMemoryTree.h"
#include "CReport.h"
#include "CText.h"

#include <memory>
#include <ostream>

int CBigFileCommands::Tree(const std::string& file, CCliContext& ctx)
{
    CBfp bfp(nullptr);
    if (!LoadOrFail(bfp, file, ctx))
        return kExitFailure;
    return PrintFileTree(bfp, "Zelka File", file, ctx);
}

int CBigFileCommands::Copy(const std::string& in, const std::string& out, CCliContext& ctx)
{
    // The object joins keepUntilExit before loading, so it stays there even when the load fails.
    auto owned = std::make_unique<CBfp>(nullptr);
    CBfp& bfp = *owned;
    ctx.keepUntilExit.push_back(std::move(owned));
    bfp.SetKeepSource(true); // nothing edits it before the save
    if (!LoadOrFail(bfp, in, ctx))
        return kExitFailure;
    // The first replacement of out in this run keeps a backup beside it; a failed save takes that
    // backup back.
    if (!SaveWithBackup(out, ctx, [&](std::string* error, CReport* report) { return bfp.Save(out, error, report); }))
        return kExitFailure;
    return kExitOk;
}

int CBigFileCommands::Info(const std::string& file, CCliContext& ctx)
{
    auto owned = std::make_unique<CBfp>(nullptr);
    CBfp& bfp = *owned;
    ctx.keepUntilExit.push_back(std::move(owned));
    if (!LoadOrFail(bfp, file, ctx))
        return kExitFailure;
    std::ostream& o = ctx.out;
    o << "file: " << file << "\n";
    // A bare model is labelled "Model"; each model of a container is named by its position through
    // RoleName.
    o << "form: " << (bfp.m_SingleModel ? "bare model" : "container") << "\n";
    o << "models: " << bfp.GetModelCount() << "\n";
    long long totalV = 0, totalP = 0, totalB = 0, totalS = 0;
    for (int i = 0; i < bfp.GetModelCount(); ++i) {
        CM3d* m = bfp.GetModel(i);
        // Vertex and polygon counts are summed over all sub-objects of a model in long long, then
        // added to the file totals.
        long long v = 0, p = 0;
        for (int s = 0; s < m->m_SubObjects.GetCount(); ++s) {
            CM3dSubObject* sub = m->m_SubObjects.At<CM3dSubObject>(s);
            v += sub->m_Vertices.GetCount();
            p += sub->m_Polygons.GetCount();
        }
        o << CText::Format("model %d (%s): lead 0x%08x, blocks %d, sub-objects %d, vertices %lld, polygons %lld, "
                           "textures %d\n",
                           i, bfp.m_SingleModel ? "Model" : CBfp::RoleName(i), m->m_LeadWord, m->m_Blocks.GetCount(),
                           m->m_SubObjects.GetCount(), v, p, m->GetTextureCount());
        totalV += v;
        totalP += p;
        totalB += m->m_Blocks.GetCount();
        totalS += m->m_SubObjects.GetCount();
    }
    o << "blocks: " << totalB << "\n";
    o << "sub-objects: " << totalS << "\n";
    o << "vertices: " << totalV << "\n";
    o << "polygons: " << totalP << "\n";
    // The count of trailing bytes the reader kept after the models.
    o << "trailing bytes: " << bfp.m_Trailer.size() << "\n";
    return kExitOk;
}

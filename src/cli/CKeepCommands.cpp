/*
 * Runs the keep-file commands. Run picks export-csv or one of the AI section edits (ai-remove,
 * ai-insert, ai-copy-best) by name, while Tree, Copy and Info are called directly. Each command
 * checks its argument count and numbers before it loads anything. It then loads the keep file into
 * an object held in ctx until exit, checks the request against what the file holds, changes the
 * file in memory and saves it through SaveOrFail. Usage errors return kExitUsage with the usage
 * text; load, check and save failures return kExitFailure.
 */
#include "CKeepCommands.h"

#include "CAIItem.h"
#include "CBfpKeep.h"
#include "CKeepCsv.h"
#include "CMemoryTree.h"
#include "CReport.h"
#include "CText.h"
#include "CWall.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <ostream>

namespace {
// A keep object that lives until the tool ends: its many small objects are
// not freed one by one just before the process exits.
CBfpKeep& LongLived(CCliContext& ctx)
{
    auto owned = std::make_unique<CBfpKeep>();
    CBfpKeep& keep = *owned;
    // The returned reference stays valid because ctx.keepUntilExit owns the object for the rest of
    // the run.
    ctx.keepUntilExit.push_back(std::move(owned));
    return keep;
}

bool SaveOrFail(CBfpKeep& keep, const std::string& file, CCliContext& ctx)
{
    // The stored and new AI sizes are a trace line here (--verbose): the
    // editor's box about them would hide the real warnings of a batch.
    return SaveWithBackup(file, ctx, [&](std::string* error, CReport* report) {
        return keep.Save(file, error, CBfpKeep::SizeNote::Trace, report);
    });
}

int Usage(CCliContext& ctx, const std::string& why)
{
    ctx.err << "zelka: " << why << "\nusage:\n" << CKeepCommands::Usage();
    return kExitUsage;
}

// A whole decimal number within int; false for anything else.
bool ParseInt(const std::string& text, int& value)
{
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    // errno catches values out of range for long, end == start catches text with no digits, *end
    // catches trailing text such as "12a", and the INT bounds catch values that fit in long but
    // not in int. Leading spaces and a sign are accepted, so " -3" gives -3.
    if (errno != 0 || end == text.c_str() || *end != '\0' || v < INT_MIN || v > INT_MAX)
        return false;
    value = static_cast<int>(v);
    return true;
}

int ExportCsv(CCliContext& ctx)
{
    if (ctx.args.size() != 2)
        return Usage(ctx, "export-csv needs KEEP and OUT");
    CBfpKeep& keep = LongLived(ctx);
    if (!LoadOrFail(keep, ctx.args[0], ctx))
        return kExitFailure;
    // A keep file without AI lines has nothing to export, so the command fails before the output
    // file is touched.
    if (!keep.HasAILines()) {
        ctx.err << "error: " << CBfpKeep::NoAIText() << std::endl;
        return kExitFailure;
    }
    const std::string& out = ctx.args[1];
    return SaveOrTell(ctx,
                      [&](std::string* error, CReport* report) { return CKeepCsv::Export(keep, out, error, report); })
               ? kExitOk
               : kExitFailure;
}

// "AI section N" or "AI sections FROM to TO".
std::string SectionsText(int from, int to)
{
    // For example, (4, 4) gives "AI section 4" and (2, 5) gives "AI sections 2 to 5".
    return from == to ? CText::Format("AI section %d", from) : CText::Format("AI sections %d to %d", from, to);
}

int RemoveSections(CCliContext& ctx)
{
    int from = 0, to = 0;
    if (ctx.args.size() != 4)
        return Usage(ctx, "ai-remove needs KEEP FROM TO OUT");
    // Negative positions are refused here, so FROM and TO below are at least 0.
    if (!ParseInt(ctx.args[1], from) || !ParseInt(ctx.args[2], to) || from < 0 || to < 0)
        return Usage(ctx, "FROM and TO must be AI section positions (0, 1, ...)");
    if (from > to)
        return Usage(ctx, "FROM must not come after TO");
    CBfpKeep& keep = LongLived(ctx);
    if (!LoadOrFail(keep, ctx.args[0], ctx))
        return kExitFailure;
    if (!keep.HasAILines()) {
        ctx.err << "error: " << CBfpKeep::NoAIText() << std::endl;
        return kExitFailure;
    }
    // As the editor does, the sections of the range that exist go; a range
    // of which nothing exists would leave the file as it was.
    const int count = keep.GetAISectionCount();
    // Example: with count 5, FROM 3 and TO 7, first is 5, so the warning says AI sections 5 to 7
    // do not exist and 3 to 4 are removed. With FROM 6 nothing in the range exists, so the command
    // fails.
    if (to >= count) {
        const int first = std::max(from, count);
        const std::string missing = SectionsText(first, to) + (first == to ? " does not exist" : " do not exist");
        const std::string has = CText::Format(" (%s has %d)", ctx.args[0].c_str(), count);
        if (from >= count) {
            ctx.err << "error: " << missing << has << "; nothing written" << std::endl;
            return kExitFailure;
        }
        ctx.err << "warning: " << missing << has << "; removing " << SectionsText(from, count - 1) << std::endl;
    }
    // TO is passed on unchanged, even when it lies past the last section.
    keep.RemoveAISections(from, to);
    return SaveOrFail(keep, ctx.args[3], ctx) ? kExitOk : kExitFailure;
}

int InsertSections(CCliContext& ctx)
{
    int index = 0, count = 0;
    if (ctx.args.size() != 4)
        return Usage(ctx, "ai-insert needs KEEP INDEX COUNT OUT");
    if (!ParseInt(ctx.args[1], index) || !ParseInt(ctx.args[2], count))
        return Usage(ctx, "INDEX and COUNT must be whole numbers");
    // Whether INDEX lies within the file is left to CheckAddAISections, which needs the loaded
    // file; only a negative INDEX can be refused before loading.
    if (index < 0)
        return Usage(ctx, "INDEX must be an AI section position (0, 1, ...)");
    if (count <= 0)
        return Usage(ctx, "COUNT must be 1 or more");
    CBfpKeep& keep = LongLived(ctx);
    if (!LoadOrFail(keep, ctx.args[0], ctx))
        return kExitFailure;
    CBfpKeep::AddCheck check = keep.CheckAddAISections(index, count);
    // Any result other than Ok is turned into its text, using the same INDEX and COUNT, and
    // nothing is written.
    if (check != CBfpKeep::AddCheck::Ok) {
        ctx.err << "error: " << CBfpKeep::AddCheckText(check, index, count) << std::endl;
        return kExitFailure;
    }
    keep.InsertAISections(index, count);
    return SaveOrFail(keep, ctx.args[3], ctx) ? kExitOk : kExitFailure;
}

int CopyBest(CCliContext& ctx)
{
    int target = 0;
    if (ctx.args.size() != 3)
        return Usage(ctx, "ai-copy-best needs KEEP TARGET OUT");
    // Only 2 and 3 are accepted as targets, whatever the file holds.
    if (!ParseInt(ctx.args[1], target) || (target != 2 && target != 3))
        return Usage(ctx, "TARGET must be 2 (overtaking line) or 3 (back markers line)");
    CBfpKeep& keep = LongLived(ctx);
    if (!LoadOrFail(keep, ctx.args[0], ctx))
        return kExitFailure;
    keep.CopyBestLine(target);
    return SaveOrFail(keep, ctx.args[2], ctx) ? kExitOk : kExitFailure;
}
} // namespace

int CKeepCommands::Tree(const std::string& file, CCliContext& ctx)
{
    // The tree lives for the whole function, but the keep object belongs to the inner block and is
    // destroyed when the block ends, unlike the LongLived objects of the other commands.
    CMemoryTree tree;
    {
        CBfpKeep keep;
        if (!LoadOrFail(keep, file, ctx))
            return kExitFailure;
        // The entry's label names the file. ListAt fills in its children, and the whole subtree is
        // printed starting at depth 0.
        TreeEntry entry = tree.AddTreeEntry(tree.GetRootEntry(), CText::Format("Zelka Keep File %s", file.c_str()), 2);
        keep.ListAt(tree, entry);
        tree.Print(ctx.out, entry, 0);
    }
    return kExitOk;
}

int CKeepCommands::Copy(const std::string& in, const std::string& out, CCliContext& ctx)
{
    CBfpKeep& keep = LongLived(ctx);
    keep.SetKeepSource(true); // nothing edits it before the save
    if (!LoadOrFail(keep, in, ctx))
        return kExitFailure;
    return SaveOrFail(keep, out, ctx) ? kExitOk : kExitFailure;
}

int CKeepCommands::Info(const std::string& file, CCliContext& ctx)
{
    CBfpKeep& keep = LongLived(ctx);
    if (!LoadOrFail(keep, file, ctx))
        return kExitFailure;
    std::ostream& o = ctx.out;
    // Block records and pairs are totals over every block table, and stall points are a total over
    // every stall line.
    int blockRecords = 0, pairs = 0;
    for (const CBfpKeep::BlockTable& t : keep.m_BlockTables) {
        blockRecords += static_cast<int>(t.size());
        for (const auto& r : t)
            pairs += r->m_Pairs.GetCount();
    }
    int stallPoints = 0;
    for (int i = 0; i < keep.m_StallLines.GetCount(); ++i)
        stallPoints += keep.m_StallLines.At<CWall>(i)->GetCount();
    o << "file: " << file << "\n";
    o << "physical size: " << keep.m_PhysicalSize << "\n";
    o << "block records: " << blockRecords << "\n";
    o << "block pairs: " << pairs << "\n";
    o << "points: " << keep.m_Points.GetCount() << "\n";
    o << "triangles: " << keep.m_Triangles.GetCount() << "\n";
    o << "index table: " << keep.m_IndexTable.size() << "\n";
    o << "AI size: " << keep.m_AISize << "\n";
    o << "AI sections: " << keep.GetAISectionCount() << "\n";
    o << "AI items: " << keep.m_AIItems.GetCount() << "\n";
    for (int i = 0; i < keep.m_Lines.GetCount(); ++i)
        o << CText::Format("line %d (%s): %d points\n", i, CBfpKeep::LineName(i), keep.GetLine(i)->GetCount());
    o << "stall groups: " << keep.m_StallGroupCount << "\n";
    o << "stall points: " << stallPoints << "\n";
    o << "cameras: " << keep.GetCameraCount() << "\n";
    o << "pit lane records: " << keep.GetPitLaneCount() << "\n";
    // Only the first wall counts as boundary points; a file with no walls shows 0.
    o << "boundary points: " << (keep.m_Walls.GetCount() ? keep.m_Walls.At<CWall>(0)->GetCount() : 0) << "\n";
    o << "wall items: " << keep.m_WallItems.GetCount() << "\n";
    o << "trailing bytes: " << keep.m_Trailer.size() << "\n";
    return kExitOk;
}

int CKeepCommands::Run(const std::string& cmd, CCliContext& ctx, bool& handled)
{
    // handled starts true and is cleared only when no name matched. Tree, Copy and Info are not
    // reached from here.
    handled = true;
    if (cmd == "export-csv")
        return ExportCsv(ctx);
    if (cmd == "ai-remove")
        return RemoveSections(ctx);
    if (cmd == "ai-insert")
        return InsertSections(ctx);
    if (cmd == "ai-copy-best")
        return CopyBest(ctx);
    handled = false;
    return kExitUsage;
}

const char* CKeepCommands::Usage()
{
    return "  zelka export-csv KEEP OUT       write the AI lines of KEEP as comma-separated values\n"
           "  zelka ai-remove KEEP FROM TO OUT\n"
           "                                  remove AI sections FROM..TO (inclusive; those past\n"
           "                                  the last section are skipped), write OUT\n"
           "  zelka ai-insert KEEP INDEX COUNT OUT\n"
           "                                  insert COUNT (1 or more) copies of AI section INDEX\n"
           "                                  after it, write OUT\n"
           "  zelka ai-copy-best KEEP TARGET OUT\n"
           "                                  copy the racing line onto line TARGET (2 overtaking,\n"
           "                                  3 back markers), write OUT\n";
}

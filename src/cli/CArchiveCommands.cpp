/*
 * Command-line commands for texture archives, lap files and damage files. Tree, Copy and Info pick
 * the file kind from the path. Run dispatches export-ppm, import-ppm and export-obj by name. Every
 * command reads its file with LoadOrFail, writes results to ctx.out and problems to ctx.err, and
 * returns one of the CliExit codes. An archive is written only through SaveWithBackup, so the
 * first time a path is replaced in a run, the old file is kept first.
 */
#include "CArchiveCommands.h"

#include "CBfa.h"
#include "CBfaImage.h"
#include "CBfp.h"
#include "CM3d.h"
#include "CCoreServices.h"
#include "CDam.h"
#include "CFileKind.h"
#include "CLapFile.h"
#include "CLapItem.h"
#include "CMemoryTree.h"
#include "CReport.h"
#include "CText.h"

#include <algorithm>
#include <cstdlib>
#include <ostream>

namespace {

bool Fail(CCliContext& ctx, const std::string& error)
{
    ctx.err << "error: " << error << std::endl;
    return false;
}

// Prints the reason and then the full usage of these commands; the exit code is kExitUsage (2).
int UsageError(CCliContext& ctx, const std::string& why)
{
    ctx.err << "zelka: " << why << "\n"
            << "usage:\n"
            << CArchiveCommands::Usage();
    return kExitUsage;
}

// Saves the archive with what its writer reports printed.
bool SaveArchive(CBfa& bfa, const std::string& path, CCliContext& ctx)
{
    return SaveWithBackup(path, ctx,
                          [&](std::string* error, CReport* report) { return bfa.Save(path, error, report); });
}

// Takes only one to nine decimal digits, so atoi stays within int (at most 999999999); "", "-1",
// "+1" and "1a" are refused, while "007" reads as 7.
bool ParseIndex(const std::string& s, int& value)
{
    if (s.empty() || s.size() > 9 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    value = std::atoi(s.c_str());
    return true;
}

int ExportPpm(CCliContext& ctx)
{
    if (ctx.args.size() != 2)
        return UsageError(ctx, "export-ppm needs ARCHIVE and OUTPATH");
    CBfa bfa;
    bfa.SetReadInPlace(true);
    if (!LoadOrFail(bfa, ctx.args[0], ctx))
        return kExitFailure;
    std::vector<std::string> skipped;
    // Each image that could not be written becomes a warning line; the loop below then prints one
    // path per image position, whether or not that image was written.
    bool ok = bfa.ExportPPM(ctx.args[1], {}, &skipped);
    for (const std::string& line : skipped)
        ctx.err << "warning: " << line << std::endl;
    for (int i = 0; i < bfa.GetImageCount(); ++i)
        ctx.out << CBfa::PPMPath(ctx.args[1], i) << "\n";
    if (!ok) {
        // Fail's false result is not needed here; the exit code carries the failure.
        Fail(ctx, "some images could not be written");
        return kExitFailure;
    }
    return kExitOk;
}

int ImportPpm(CCliContext& ctx)
{
    std::vector<std::string> args;
    bool reset = false;
    // --reset-palette may stand anywhere among the arguments; any other word starting with "--" is
    // a usage error, and a lone "-" is kept as a positional argument.
    for (const std::string& a : ctx.args) {
        if (a == "--reset-palette")
            reset = true;
        else if (a.size() > 1 && a[0] == '-' && a[1] == '-')
            return UsageError(ctx, "unknown option " + a);
        else
            args.push_back(a);
    }
    int index = -1;
    // The option is already taken out, so exactly four positional arguments remain.
    if (args.size() != 4)
        return UsageError(ctx, "import-ppm needs ARCHIVE INDEX INPATH OUT");
    if (!ParseIndex(args[1], index))
        return UsageError(ctx, "INDEX must be an image position (0, 1, ...)");
    CBfa bfa;
    bfa.SetReadInPlace(true);
    if (!LoadOrFail(bfa, args[0], ctx))
        return kExitFailure;
    // The upper bound is known only after loading: with 3 images, INDEX 3 fails as "A has 3
    // images; there is no image 3".
    if (index >= bfa.GetImageCount()) {
        Fail(ctx, CText::Format("%s has %d images; there is no image %d", args[0].c_str(), bfa.GetImageCount(), index));
        return kExitFailure;
    }
    // The editor's two questions are answered from the command line: the
    // image position and whether to rebuild the palette (the answer is
    // printed after the question).
    const CBfa::ImportChoice choice = bfa.ChooseImport(args[2]);
    // The palette answer goes out as a warning line, e.g. the question followed by " [no]" when
    // the option was not given.
    PrintWarning(std::string(CBfa::PaletteQuestion()) + (reset ? " [yes]" : " [no]"), ctx);
    CReport report;
    // The file read is the one ChooseImport settled on from INPATH, not INPATH itself.
    const bool imported = bfa.ImportPPMImage(choice.path, index, reset, &report);
    PrintReport(report, ctx);
    if (!imported)
        return kExitFailure; // the reason has been shown
    // OUT may be the archive it was read from; SaveArchive keeps a backup before replacing it.
    if (!SaveArchive(bfa, args[3], ctx))
        return kExitFailure;
    return kExitOk;
}

int ExportObj(CCliContext& ctx)
{
    if (ctx.args.size() != 2)
        return UsageError(ctx, "export-obj needs BIGFILE and OUT");
    CBfp bfp(nullptr);
    if (!LoadOrFail(bfp, ctx.args[0], ctx))
        return kExitFailure;
    std::string error;
    int faces = 0;
    // The face count is printed only when the export worked; otherwise the exporter's reason is
    // the error line.
    if (!bfp.ExportObj(ctx.args[1], &error, &faces)) {
        Fail(ctx, error);
        return kExitFailure;
    }
    ctx.out << "faces: " << faces << "\n";
    return kExitOk;
}

} // namespace

// Any path that is neither a lap file nor a damage file is read as a texture archive. A lap file
// builds its own top entry, so it is printed from that entry. The other kinds are printed under a
// "LABEL FILE" entry made by PrintFileTree.
int CArchiveCommands::Tree(const std::string& file, CCliContext& ctx)
{
    switch (CFileKind::FromPath(file)) {
    case CFileKind::Lap: {
        CLapFile lap;
        if (!LoadOrFail(lap, file, ctx))
            return kExitFailure;
        // A lap file adds its own entry.
        CMemoryTree tree;
        TreeEntry entry = lap.FillTree(tree.GetRootEntry(), tree);
        tree.Print(ctx.out, entry, 0);
        return kExitOk;
    }
    case CFileKind::Damage: {
        CDam dam;
        if (!LoadOrFail(dam, file, ctx))
            return kExitFailure;
        return PrintFileTree(dam, "Zelka Damage File", file, ctx);
    }
    default: {
        CBfa bfa;
        bfa.SetReadInPlace(true);
        if (!LoadOrFail(bfa, file, ctx))
            return kExitFailure;
        return PrintFileTree(bfa, "Zelka File", file, ctx);
    }
    }
}

int CArchiveCommands::Copy(const std::string& in, const std::string& out, CCliContext& ctx)
{
    // Only archives are ever written, so lap and damage files are refused before anything is read.
    if (CFileKind::FromPath(in) != CFileKind::Archive) {
        Fail(ctx, in + ": lap files and damage files are only read, never written");
        return kExitFailure;
    }
    CBfa bfa;
    bfa.SetReadInPlace(true);
    if (!LoadOrFail(bfa, in, ctx))
        return kExitFailure;
    if (!SaveArchive(bfa, out, ctx))
        return kExitFailure;
    return kExitOk;
}

int CArchiveCommands::Info(const std::string& file, CCliContext& ctx)
{
    std::ostream& o = ctx.out;
    switch (CFileKind::FromPath(file)) {
    case CFileKind::Lap: {
        CLapFile lap;
        if (!LoadOrFail(lap, file, ctx))
            return kExitFailure;
        // Each bound is taken from the first record and then widened; a lap file with no records
        // prints 0.00 to 0.00 for both axes.
        double minX = 0, maxX = 0, minY = 0, maxY = 0;
        for (int i = 0; i < lap.GetCount(); ++i) {
            const CLapItem* r = lap.GetRecord(i);
            if (i == 0 || r->GetX() < minX)
                minX = r->GetX();
            if (i == 0 || r->GetX() > maxX)
                maxX = r->GetX();
            if (i == 0 || r->GetY() < minY)
                minY = r->GetY();
            if (i == 0 || r->GetY() > maxY)
                maxY = r->GetY();
        }
        o << "file: " << file << "\n";
        o << "form: lap file\n";
        o << "records: " << lap.GetCount() << "\n";
        o << CText::Format("x: %.2f to %.2f\ny: %.2f to %.2f\n", minX, maxX, minY, maxY);
        return kExitOk;
    }
    case CFileKind::Damage: {
        CDam dam;
        if (!LoadOrFail(dam, file, ctx))
            return kExitFailure;
        o << "file: " << file << "\n";
        o << "form: damage file\n";
        o << "values: " << dam.GetCount() << "\n";
        return kExitOk;
    }
    default: {
        CBfa bfa;
        bfa.SetReadInPlace(true);
        if (!LoadOrFail(bfa, file, ctx))
            return kExitFailure;
        o << "file: " << file << "\n";
        o << "form: texture archive\n";
        o << CText::Format("header word: 0x%08x\n", bfa.m_HeaderWord);
        o << "images: " << bfa.GetImageCount() << "\n";
        long long pixels = 0;
        for (int i = 0; i < bfa.GetImageCount(); ++i) {
            const CBfaImage* im = bfa.GetImage(i);
            int used = 0;
            // At most 256 palette entries are summed, whatever m_PaletteCount says; with a
            // 16-entry palette of which 10 count as used, the line shows "palette 16, used 10".
            for (int c = 0; c < im->m_PaletteCount && c < 256; ++c)
                used += im->m_Palette[static_cast<std::size_t>(c)].used;
            o << CText::Format("image %d (%s): %d x %d, palette %d, used %d\n", i, im->GetName().c_str(), im->m_Width,
                               im->m_Height, im->m_PaletteCount, used);
            // The product and the sum are in long long, so large images do not overflow int.
            pixels += static_cast<long long>(im->m_Width) * im->m_Height;
        }
        o << "pixels: " << pixels << "\n";
        return kExitOk;
    }
    }
}

int CArchiveCommands::Run(const std::string& cmd, CCliContext& ctx, bool& handled)
{
    // handled is false only when no name matches, so the caller can tell an unknown command from
    // one that failed; kExitUsage is then only a placeholder.
    handled = true;
    if (cmd == "export-ppm")
        return ExportPpm(ctx);
    if (cmd == "import-ppm")
        return ImportPpm(ctx);
    if (cmd == "export-obj")
        return ExportObj(ctx);
    handled = false;
    return kExitUsage;
}

const char* CArchiveCommands::Usage()
{
    // The same text is printed by UsageError after each usage error.
    return "  zelka export-ppm ARCHIVE OUTPATH\n"
           "                                  write every image of ARCHIVE as BASE_i.ppm into the\n"
           "                                  folder of OUTPATH (BASE: its name up to the first '.')\n"
           "  zelka import-ppm ARCHIVE INDEX INPATH OUT [--reset-palette]\n"
           "                                  replace image INDEX from BASE_INDEX.ppm in the folder of\n"
           "                                  INPATH and write the archive to OUT\n"
           "  zelka export-obj BIGFILE OUT    write the models of BIGFILE as Wavefront OBJ text\n";
}

/*
 * Runs the tool's two glTF commands. Run picks export-gltf or import-gltf by name, and each
 * command parses its own arguments into positional files and options. It loads the inputs through
 * CGltfInputs, where they stay owned by ctx until the tool ends, and hands them to CGltfExport or
 * CGltfImport. An import with --in-place or --json is passed whole to CGltfWriteBack. Any other
 * import is read and summarized before it is applied, and its outputs are serialized and written
 * as one CFileSetWriter set. Errors go to ctx.err, and each command returns one of the kExit
 * codes.
 */
#include "CGltfCommands.h"

#include "CBfa.h"
#include "CBfp.h"
#include "CBfpKeep.h"
#include "CFileSetWriter.h"
#include "CGltfExport.h"
#include "CGltfImport.h"
#include "CGltfInputs.h"
#include "CGltfJson.h"
#include "CGltfWriteBack.h"
#include "CText.h"
#include "CTextureArchives.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <ostream>

namespace {

// Prints the reason and then the full usage text, and returns kExitUsage so that bad arguments can
// be told apart from a failed run.
int UsageError(CCliContext& ctx, const std::string& why)
{
    ctx.err << "zelka: " << why << "\nusage:\n" << CGltfCommands::Usage();
    return kExitUsage;
}

// A failed run prints one error line and returns kExitFailure.
int Fail(CCliContext& ctx, const std::string& error)
{
    ctx.err << "error: " << error << std::endl;
    return kExitFailure;
}

// The track's name: the file name without its folder and extension.
std::string BaseName(const std::string& path)
{
    std::string name = CText::FileName(path);
    const std::size_t dot = name.rfind('.');
    // dot > 0 keeps a name that only starts with a dot whole: ".track" stays ".track", while
    // "a.b.bfp" becomes "a.b".
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name;
}

int ExportGltf(CCliContext& ctx)
{
    std::vector<std::string> files, archives;
    std::string keepPath;
    bool json = false;
    // Options may stand anywhere among the positional files. Anything that does not start with
    // '-', and a lone "-", counts as a file.
    for (std::size_t i = 0; i < ctx.args.size(); ++i) {
        const std::string& a = ctx.args[i];
        if (a == "--json") {
            json = true;
        } else if (a == "--textures" || a == "--keep") {
            // An option that takes a value but comes last is a usage error, so the code never
            // reads past the end of args.
            if (i + 1 >= ctx.args.size())
                return UsageError(ctx, a + " needs a file");
            // The ++i uses up the value, so it is not seen again as a positional file.
            const std::string& file = ctx.args[++i];
            if (a == "--textures")
                archives.push_back(file);
            else if (keepPath.empty())
                keepPath = file;
            else
                return UsageError(ctx, "only one --keep");
        } else if (a.size() > 1 && a[0] == '-') {
            return UsageError(ctx, "unknown option " + a);
        } else {
            files.push_back(a);
        }
    }
    if (files.size() != 2)
        return UsageError(ctx, "export-gltf needs BIGFILE and OUT");

    // The objects stay until the tool ends: a big track is many small
    // objects, not worth freeing one by one just before exiting.
    CBfp* track = CGltfInputs::LoadBigFile(files[0], ctx);
    if (!track)
        return kExitFailure;
    CTextureArchives textures;
    for (const std::string& path : archives) {
        // textures keeps only a raw pointer to each archive, so the archive is moved into
        // ctx.keepUntilExit to outlive both textures and the exporter.
        auto bfa = std::make_unique<CBfa>();
        bfa->SetReadInPlace(true);
        if (!LoadOrFail(*bfa, path, ctx))
            return kExitFailure;
        textures.AddReference(bfa.get());
        ctx.keepUntilExit.push_back(std::move(bfa));
    }
    CBfpKeep* keep = nullptr;
    // An empty keepPath leaves keep as nullptr and still succeeds, so the keep-only parts below
    // are skipped.
    if (!CGltfInputs::LoadKeep(keepPath, ctx, keep))
        return kExitFailure;

    CGltfExport exporter(*track, &textures, keep);
    exporter.SetSceneName(BaseName(files[0]));
    // The scene records each source's file name and digest. With no keep file, both keep fields
    // are empty strings.
    exporter.SetSources({CText::FileName(files[0]), CGltfInputs::DigestOf(files[0])},
                        {keepPath.empty() ? std::string() : CText::FileName(keepPath),
                         keepPath.empty() ? std::string() : CGltfInputs::DigestOf(keepPath)});
    CGltfExport::Summary summary;
    std::string error;
    if (!exporter.Write(files[1], &error, &summary))
        return Fail(ctx, error);
    // Missing textures are warned about only when at least one archive was given.
    if (!archives.empty() && !summary.missingTextures.empty()) {
        ctx.err << "warning: not in the texture archives, drawn in their colours:";
        for (const std::string& name : summary.missingTextures)
            ctx.err << " " << CGltfExport::NameText(name);
        ctx.err << std::endl;
    }
    // With --json, the human lines are not printed; the one JSON object takes their place on
    // ctx.out.
    if (json) {
        CJsonObject o;
        o.Add("ok", true).Add("summary", CGltfJson::Export(summary));
        o.Add("bigfile", CGltfJson::File(files[0], CGltfInputs::DigestOf(files[0])));
        if (keep)
            o.Add("keep", CGltfJson::File(keepPath, CGltfInputs::DigestOf(keepPath)));
        ctx.out << o.Text() << std::endl;
        return kExitOk;
    }
    ctx.out << "meshes: " << summary.meshes << "\n"
            << "placements: " << summary.placements << "\n"
            << "triangles: " << summary.triangles << "\n"
            << "materials: " << summary.materials << "\n"
            << "images: " << summary.images << "\n";
    // Physical triangles and lines come from the keep file, so they are printed only when one was
    // loaded.
    if (keep)
        ctx.out << "physical triangles: " << summary.physicalTriangles << "\n"
                << "lines: " << summary.lines << "\n";
    return kExitOk;
}

// zelka import-gltf BIGFILE EDITED.glb OUT [--keep KEEPFILE OUTKEEP]
// [--dry-run] [--force] [--delete-missing]: both outputs are worked out in memory first, so a
// refusal writes nothing.
int ImportGltf(CCliContext& ctx)
{
    std::vector<std::string> files;
    std::string keepPath, outKeep;
    bool dryRun = false, force = false, json = false;
    bool deleteMissing = false;
    // In place, the files read are the files written: --keep names one.
    const bool inPlace = std::find(ctx.args.begin(), ctx.args.end(), "--in-place") != ctx.args.end();
    for (std::size_t i = 0; i < ctx.args.size(); ++i) {
        const std::string& a = ctx.args[i];
        if (a == "--keep") {
            // Example: args "B E --keep K" without --in-place put --keep at i = 2 with size 4.
            // Since 2 + 2 >= 4, OUTKEEP is missing and this is a usage error.
            if (i + (inPlace ? 1 : 2) >= ctx.args.size())
                return UsageError(ctx, inPlace ? "--keep needs KEEPFILE" : "--keep needs KEEPFILE and OUTKEEP");
            if (!keepPath.empty())
                return UsageError(ctx, "only one --keep");
            keepPath = ctx.args[++i];
            if (!inPlace)
                outKeep = ctx.args[++i];
        } else if (a == "--in-place") {
            // Seen before the loop.
        } else if (a == "--json") {
            json = true;
        } else if (a == "--dry-run") {
            dryRun = true;
        } else if (a == "--force") {
            force = true;
        } else if (a == "--delete-missing") {
            deleteMissing = true;
        } else if (a.size() > 1 && a[0] == '-') {
            return UsageError(ctx, "unknown option " + a);
        } else {
            files.push_back(a);
        }
    }
    if (inPlace && files.size() != 2)
        return UsageError(ctx, "import-gltf --in-place needs BIGFILE and EDITED.glb (no OUT)");
    if (!inPlace && files.size() != 3)
        return UsageError(ctx, "import-gltf needs BIGFILE, EDITED.glb and OUT");
    // --in-place and --json go through CGltfWriteBack, which also reports a refusal as JSON. For
    // --in-place, OUT is passed empty so that the inputs themselves become the targets.
    if (inPlace || json)
        return CGltfWriteBack::Run({files[0], files[1], inPlace ? std::string() : files[2], keepPath, outKeep, dryRun,
                                    force, json, deleteMissing},
                                   ctx);

    CBfp* track = CGltfInputs::LoadBigFile(files[0], ctx);
    CBfpKeep* keep = nullptr;
    if (!track || !CGltfInputs::LoadKeep(keepPath, ctx, keep))
        return kExitFailure;
    CBfp& bfp = *track;
    CGltfImport import(bfp, keep);
    import.SetSourceDigests(CGltfInputs::DigestOf(files[0]),
                            keepPath.empty() ? std::string() : CGltfInputs::DigestOf(keepPath));
    import.SetForce(force);
    import.SetDeleteMissing(deleteMissing);
    std::string error;
    // A refusal here returns before Apply or any serializing, so nothing is written. The --force
    // hint is added only when the source digests differ and --force was not given.
    if (!import.ReadFile(files[1], &error))
        return Fail(ctx, files[1] + ": " + error +
                             (import.DigestsDiffer() && !force ? "; --force imports it anyway" : "") +
                             "; nothing written");
    ctx.out << import.SummaryText(CText::FileName(files[0]), CText::FileName(keepPath));
    // A dry run stops after the summary, before Apply changes the loaded objects.
    if (dryRun) {
        ctx.out << "dry run: nothing written" << std::endl;
        return kExitOk;
    }
    import.Apply();
    const std::vector<std::uint8_t> bytes = bfp.Serialize();
    std::vector<std::uint8_t> keepBytes;
    // The keep bytes exist only when a keep file was loaded, and only then is OUTKEEP added to the
    // set.
    if (keep)
        keepBytes = keep->Serialize();
    // Both outputs as one set: written beside their targets, the game files
    // written over kept, then both renamed into place.
    CFileSetWriter set(ctx.backups);
    set.Add(files[2], bytes);
    if (keep)
        set.Add(outKeep, std::move(keepBytes));
    const bool written = WriteSet(set, &error);
    // Backup messages are printed even when the set failed, but only for files that were placed,
    // so the user learns where the replaced files' old contents are.
    for (const CFileSetWriter::File& f : set.Files())
        if (!f.backup.message.empty() && f.state == CFileSetWriter::State::Placed)
            ctx.out << f.backup.message << "\n";
    if (!written)
        return Fail(ctx, error);
    return kExitOk;
}

} // namespace

int CGltfCommands::Run(const std::string& cmd, CCliContext& ctx, bool& handled)
{
    // handled is false, with kExitUsage returned, for any name other than these two.
    handled = cmd == "export-gltf" || cmd == "import-gltf";
    if (!handled)
        return kExitUsage;
    return cmd == "export-gltf" ? ExportGltf(ctx) : ImportGltf(ctx);
}

const char* CGltfCommands::Usage()
{
    return "  zelka export-gltf BIGFILE OUT.glb [--textures ARCHIVE]... [--keep KEEPFILE] [--json]\n"
           "                                  write the models of BIGFILE as binary glTF 2.0, textured\n"
           "                                  from the archives, with the keep file's physical mesh\n"
           "                                  and lines, with the ids import-gltf finds them by\n"
           "  zelka import-gltf BIGFILE EDITED.glb OUT [--keep KEEPFILE OUTKEEP] [--dry-run] [--force]\n"
           "                                  bring the edits of an exported glTF (moved vertices and\n"
           "                                  objects, U/Vs, faces, moved keep points) back into BIGFILE\n"
           "                                  as OUT (and KEEPFILE as OUTKEEP); everything not edited\n"
           "                                  stays byte for byte; --dry-run only prints the summary,\n"
           "                                  --force goes on when the glTF came from another file\n"
           "                                  --delete-missing: objects deleted in Blender are removed\n"
           "  zelka import-gltf BIGFILE EDITED.glb --in-place [--keep KEEPFILE] [--dry-run] [--force]\n"
           "                  [--delete-missing]\n"
           "                                  the same, written over BIGFILE (and KEEPFILE) as one set:\n"
           "                                  only the files that change, each with a backup in\n"
           "                                  \"ZelkaEditor Backups\" beside it\n"
           "  --json (with export-gltf and import-gltf)\n"
           "                                  print the summary as one JSON object (also for a\n"
           "                                  refusal, with the files' digests)\n";
}

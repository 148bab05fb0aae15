/*
 * Carries out an import-gltf that writes back as a set or reports as JSON. Run records each file's
 * path, target and current digest, loads the inputs and reads the glTF. It then marks a file as
 * changed when its content changed or when it goes to a different target. The changed files are
 * applied and written through CFileSetWriter, and each file's outcome is copied back into its
 * FileState. Both the JSON and the human output read those two FileState values, and the fail
 * lambda builds a JSON refusal from whatever they hold at that moment.
 */
#include "CGltfWriteBack.h"

#include "CBfp.h"
#include "CBfpKeep.h"
#include "CFileSetWriter.h"
#include "CGltfIdentity.h"
#include "CGltfImport.h"
#include "CGltfInputs.h"
#include "CGltfJson.h"
#include "CText.h"

#include <ostream>
#include <utility>
#include <vector>

namespace {

// What the JSON says of one file of the set.
struct FileState {
    std::string path;   // read from
    std::string target; // written to
    std::string digest; // of the file read, before anything was written
    bool changed = false;
    bool written = false;
    std::string backup;
    std::string backupMessage; // "Backup of ... kept as ..."
    std::string newDigest;

    // backup and newDigest appear only for a written file; an unwritten one shows only where it
    // was read from and where it would go.
    CJsonObject Json() const
    {
        CJsonObject o = CGltfJson::File(path, digest);
        o.Add("target", target).Add("changed", changed).Add("written", written);
        if (written)
            o.Add("backup", backup).Add("newDigest", newDigest);
        return o;
    }
};

} // namespace

int CGltfWriteBack::Run(const Options& opt, CCliContext& ctx)
{
    const bool hasKeep = !opt.keep.empty();
    FileState track, keepState;
    track.path = opt.bigFile;
    track.target = opt.out.empty() ? opt.bigFile : opt.out;
    // The digest is taken before anything is loaded, so it describes the file as it was when the
    // command began, also in a refusal.
    track.digest = CGltfInputs::DigestOf(opt.bigFile);
    if (hasKeep) {
        keepState.path = opt.keep;
        keepState.target = opt.outKeep.empty() ? opt.keep : opt.outKeep;
        keepState.digest = CGltfInputs::DigestOf(opt.keep);
    }
    auto withFiles = [&](CJsonObject& o) {
        o.Add("bigfile", track.Json());
        if (hasKeep)
            o.Add("keep", keepState.Json());
    };
    auto fail = [&](const std::string& error) {
        ctx.err << "error: " << error << std::endl;
        if (opt.json) {
            CJsonObject o;
            o.Add("ok", false).Add("error", error);
            withFiles(o);
            ctx.out << o.Text() << std::endl;
        }
        return kExitFailure;
    };

    CBfp* loaded = CGltfInputs::LoadBigFile(opt.bigFile, ctx);
    CBfpKeep* keep = nullptr;
    if (!loaded || !CGltfInputs::LoadKeep(opt.keep, ctx, keep))
        return kExitFailure;
    CBfp& bfp = *loaded;
    CGltfImport import(bfp, keep);
    import.SetSourceDigests(track.digest, keepState.digest);
    import.SetForce(opt.force);
    import.SetDeleteMissing(opt.deleteMissing);
    std::string error;
    if (!import.ReadFile(opt.glb, &error))
        return fail(opt.glb + ": " + error + "; nothing written");
    const CGltfImport::Summary& summary = import.GetSummary();
    const std::string text = import.SummaryText(CText::FileName(opt.bigFile), CText::FileName(opt.keep));
    // A different target counts as a change even when the content is the same, because writing to
    // OUT must produce that file even if the glTF edited nothing in it.
    track.changed = summary.TrackChanged() || track.target != track.path;
    keepState.changed = hasKeep && (summary.KeepChanged() || keepState.target != keepState.path);

    // Apply and the writes happen only when something is to be written, so a dry run leaves both
    // the loaded objects and the disk untouched.
    if (!opt.dryRun && (track.changed || keepState.changed)) {
        import.Apply();
        // Only what the glTF changed is written: an untouched file stays as
        // it is, not even rewritten with the same bytes.
        CFileSetWriter set(ctx.backups);
        std::vector<std::pair<std::size_t, FileState*>> added;
        if (track.changed)
            added.emplace_back(set.Add(track.target, bfp.Serialize()), &track);
        if (keepState.changed)
            added.emplace_back(set.Add(keepState.target, keep->Serialize()), &keepState);
        const bool ok = WriteSet(set, &error);
        // Each file's state is taken from the set's own result, so after a failure in the renames
        // the JSON still tells which file was placed. changed is replaced by whether the set found
        // the new bytes different from the disk.
        for (const auto& [index, s] : added) {
            const CFileSetWriter::File& f = set.Files()[index];
            const bool placed = f.state == CFileSetWriter::State::Placed;
            s->changed = f.state != CFileSetWriter::State::Unchanged;
            s->written = placed;
            s->backup = placed ? f.backup.backupPath : std::string();
            s->backupMessage = placed ? f.backup.message : std::string();
            if (placed)
                s->newDigest = CGltfIdentity::Digest(f.bytes);
        }
        if (!ok)
            return fail(error);
    }

    if (opt.json) {
        CJsonObject o;
        o.Add("ok", true).Add("dryRun", opt.dryRun);
        withFiles(o);
        o.Add("summary", CGltfJson::Import(summary)).Add("lines", CGltfJson::Lines(text));
        ctx.out << o.Text() << std::endl;
        return kExitOk;
    }
    ctx.out << text;
    if (opt.dryRun) {
        ctx.out << "dry run: nothing written" << std::endl;
        return kExitOk;
    }
    // Only written files are reported. A file left alone, or an absent keep file, prints nothing.
    for (const FileState* s : {&track, &keepState}) {
        if (!s->written)
            continue;
        if (!s->backupMessage.empty())
            ctx.out << s->backupMessage << "\n";
        ctx.out << "Saved " << s->target << "\n";
    }
    return kExitOk;
}

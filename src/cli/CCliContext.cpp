/*
 * Helpers shared by the tool's commands for saving, backups and reporting. SaveWithBackup keeps a
 * backup through ctx.backups, runs SaveOrTell and withdraws the backup if the save fails.
 * SaveOrTell prints what a writer reported, but turns the last message box of a failed save into a
 * single error line built by FailureLine. WriteSet explains in one sentence how a multi-file write
 * failed. The LoadWarningsOf and LoadMessagesOf overloads feed LoadOrFail.
 */
#include "CCliContext.h"

#include "CBfa.h"
#include "CBfp.h"
#include "CBfpKeep.h"
#include "CCoreServices.h"
#include "CFileSetWriter.h"
#include "CReport.h"

#include <algorithm>
#include <ostream>

namespace {
// The line that tells a failed save: the words of the failure's box (its
// first line), then the file and the reason it names, or the reason alone
// when the save showed no box ("WORDS: FILE AND REASON").
std::string FailureLine(const std::string& box, const std::string& error)
{
    // With no box, the reason alone is the line.
    if (box.empty())
        return error;
    std::string line = box;
    // A reason already quoted in the box is not repeated.
    const bool hasReason = !error.empty() && box.find(error) != std::string::npos;
    // Box "Failed to Save BFP file\nX is read-only" with reason "X is read-only" becomes "Failed
    // to Save BFP file: X is read-only": the first break turns into ": " and any later breaks into
    // spaces.
    const std::size_t cut = line.find('\n');
    if (cut != std::string::npos)
        line.replace(cut, 1, ": ");
    std::replace_if(
        line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return hasReason || error.empty() ? line : line + ": " + error;
}
} // namespace

bool SaveOrTell(CCliContext& ctx, const SaveFunction& save)
{
    std::string error;
    CReport report;
    // On success, the whole report is printed as it is.
    if (save(&error, &report)) {
        PrintReport(report, ctx);
        return true;
    }
    // The last box is the failure's: it becomes the error line, what came
    // before it is printed as it is.
    CReport before;
    std::string box;
    const std::vector<CReport::Entry>& entries = report.Entries();
    // The last Message entry is taken as the failure's box; when there is none, box stays empty
    // and every entry is printed before the error line.
    auto last = std::find_if(entries.rbegin(), entries.rend(),
                             [](const CReport::Entry& e) { return e.kind == CReport::Kind::Message; });
    for (auto e = entries.begin(); e != entries.end(); ++e) {
        // Entries are compared by address, so an earlier message with the same text still prints
        // as a warning.
        if (last != entries.rend() && &*e == &*last)
            box = e->text;
        else if (e->kind == CReport::Kind::Message)
            before.Message(e->text);
        else
            before.Trace(e->text);
    }
    PrintReport(before, ctx);
    ctx.err << "error: " << FailureLine(box, error) << std::endl;
    return false;
}

bool SaveWithBackup(const std::string& path, CCliContext& ctx, const SaveFunction& save)
{
    // The backup comes before the save; when it cannot be kept, save is never called.
    const CFileBackups::Result r = ctx.backups.Keep(path);
    if (r.status == CFileBackups::Status::Failed) {
        ctx.err << "error: " << r.message << "; " << path << " is left as it was" << std::endl;
        return false;
    }
    if (!SaveOrTell(ctx, save)) {
        // The save failed, so the backup of the unchanged file is taken back.
        ctx.backups.Withdraw(path, r);
        return false;
    }
    // The backup notice goes out only after a successful save; an empty message prints nothing.
    if (!r.message.empty())
        ctx.out << r.message << "\n";
    return true;
}

bool WriteSet(CFileSetWriter& set, std::string* error)
{
    if (set.Write())
        return true;
    const CFileSetWriter::File* failed = set.Failure();
    // When no file is named as the failure, the reason falls back to a general one.
    std::string why = failed ? failed->error : std::string("cannot write the files");
    // With NoBackup, nothing was written. With RenameFailed, AnyPlaced decides between naming the
    // backup folder and "nothing written".
    if (failed && failed->state == CFileSetWriter::State::NoBackup)
        why = "no backup of " + failed->path + " could be kept (" + failed->error + "); nothing written";
    else if (failed && failed->state == CFileSetWriter::State::RenameFailed)
        why += set.AnyPlaced() ? std::string("; only part of the set was put in place, the backups of the files "
                                             "replaced are in their folders' ") +
                                     CFileBackups::FolderName()
                               : std::string("; nothing written");
    if (error)
        *error = why;
    return false;
}

std::vector<std::string> LoadWarningsOf(const CBfp& bigFile) { return bigFile.LoadWarnings(); }

std::vector<std::string> LoadWarningsOf(const CBfa& archive)
{
    // A complete archive has nothing to report.
    if (archive.IsComplete())
        return {};
    return {"ends early; only the whole images and rows in it are kept"};
}

std::vector<std::string> LoadMessagesOf(const CBfpKeep& keep) { return keep.LoadMessages(); }

void PrintWarning(const std::string& text, CCliContext& ctx)
{
    std::string line = text;
    // Line breaks become spaces, so each message stays on one "warning: " line.
    for (char& c : line)
        if (c == '\n' || c == '\r')
            c = ' ';
    ctx.err << "warning: " << line << std::endl;
}

void PrintReport(const CReport& report, CCliContext& ctx)
{
    for (const CReport::Entry& e : report.Entries()) {
        // Messages go to ctx.err as warnings; trace lines go to CCoreServices::Out(), not to
        // ctx.out.
        if (e.kind == CReport::Kind::Message)
            PrintWarning(e.text, ctx);
        else
            CCoreServices::Out() << e.text << std::endl;
    }
}

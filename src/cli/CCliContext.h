#pragma once

#include "CFileBackups.h"
#include "CMemoryTree.h"
#include "CObject.h"
#include "CText.h"

#include <functional>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

class CBfa;
class CBfp;
class CBfpKeep;
class CReport;
class CFileSetWriter;

// What every command of the tool gets: its arguments and the streams.
struct CCliContext {
    std::vector<std::string> args; // after the command name
    std::ostream& out;
    std::ostream& err;
    // Objects that live until the process ends. A big track is hundreds of
    // thousands of objects; the tool leaves them to the end of the process
    // rather than freeing them one by one just before it exits.
    std::vector<std::unique_ptr<CObject>> keepUntilExit;
    // The game files replaced in this run, kept as the editor keeps them.
    CFileBackups backups;
};

// Exit codes of the tool.
enum CliExit { kExitOk = 0, kExitFailure = 1, kExitUsage = 2 };

// What a file class reports about a damaged file it read anyway, one line
// each (written after the file's name). Files without such notes say nothing.
std::vector<std::string> LoadWarningsOf(const CBfp& bigFile);
std::vector<std::string> LoadWarningsOf(const CBfa& archive);
template <class File> std::vector<std::string> LoadWarningsOf(const File&) { return {}; }
// What a reader said in the editor's words (a keep file's section size
// mismatches), printed as they are.
std::vector<std::string> LoadMessagesOf(const CBfpKeep& keep);
template <class File> std::vector<std::string> LoadMessagesOf(const File&) { return {}; }

// A message of the program as the tool prints it: one "warning: " line on
// the error stream, line breaks made spaces.
void PrintWarning(const std::string& text, CCliContext& ctx);
// What a reader or writer reported, in its order: each message as
// PrintWarning prints it, each trace line on the readers' output stream
// (shown with --verbose).
void PrintReport(const CReport& report, CCliContext& ctx);

// A writer of the program: save(&reason, &report) writes and reports what it
// has to tell (a box when it fails, among others).
using SaveFunction = std::function<bool(std::string* error, CReport* report)>;

// Runs save: what it reports is printed (PrintReport), except that a failure
// is said once, as one line on the error stream with the words of its box
// and the reason ("error: Failed to Save BFP file: X is read-only"). False
// when save failed.
bool SaveOrTell(CCliContext& ctx, const SaveFunction& save);

// Writes a game file over with save(&reason), which replaces path whole or
// not at all. The first time in the run that path is replaced, the file as
// it was is kept in "ZelkaEditor Backups" beside it first, and once the
// save worked standard output says so ("Backup of PATH kept as BACKUP"); a
// save that fails takes its backup back. False when no backup could be
// kept (path is then left as it is, nothing written) or the save failed;
// the reason is on the error stream. A file that cannot be replaced at all
// gets no backup (the save then fails and says why).
bool SaveWithBackup(const std::string& path, CCliContext& ctx, const SaveFunction& save);

// Writes set (made with the context's backups) as one set, the tool's way:
// a file with no backup is not written over. False with the reason when it
// failed: "...; nothing written" when no file was replaced, else which part
// was put in place.
bool WriteSet(CFileSetWriter& set, std::string* error);

// Reads file into object (any of the program's file classes); on failure
// writes "error: REASON" and returns false. What the reader noticed about a
// damaged file goes to the error stream as "warning: FILE ...".
template <class File> bool LoadOrFail(File& object, const std::string& file, CCliContext& ctx)
{
    std::string error;
    if (!object.Load(file, &error)) {
        ctx.err << "error: " << error << std::endl;
        return false;
    }
    for (const std::string& line : LoadMessagesOf(object))
        PrintWarning(line, ctx);
    for (const std::string& line : LoadWarningsOf(object))
        ctx.err << "warning: " << file << " " << line << std::endl;
    return true;
}

// Writes the object tree of a loaded file, fully expanded, under an entry of
// its own, "LABEL FILE" (as the editor's tree shows the file); the exit code
// of the tree command.
template <class File> int PrintFileTree(File& object, const char* label, const std::string& file, CCliContext& ctx)
{
    CMemoryTree tree;
    TreeEntry entry = tree.AddTreeEntry(tree.GetRootEntry(), CText::Format("%s %s", label, file.c_str()), 2);
    tree.SetEntryData(entry, &object);
    object.FillTree(entry, tree);
    tree.Print(ctx.out, entry, 0);
    return kExitOk;
}

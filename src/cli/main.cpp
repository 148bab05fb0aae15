// zelka: the command-line face of ZelkaEditor's core library.

#include "CArchiveCommands.h"
#include "CBigFileCommands.h"
#include "CCommandLine.h"
#include "CCoreServices.h"
#include "CFileKind.h"
#include "CPathResolver.h"
#include "CGltfCommands.h"
#include "CKeepCommands.h"
#include "CMemorySettings.h"
#include "CSynthGame.h"

#include "CObjectPool.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The per-command lines come from each command class's Usage. CommandUsage parses this text, so a
// command line must start with "  zelka NAME", and the lines that continue it must start with at
// least three spaces.
void Usage(std::ostream& err)
{
    err << "usage:\n"
           "  zelka --help | /? | --version\n"
           "  zelka COMMAND --help            the usage of COMMAND (also: zelka help COMMAND)\n"
           "  zelka tree FILE                 print the object tree of FILE, fully expanded\n"
           "  zelka copy IN OUT               read IN and write it to OUT\n"
           "  zelka info FILE                 summary of FILE\n"
           "  zelka synth DIR [--track NAME] [--size small|large]\n"
           "                                  write a synthetic game directory\n"
           "  --verbose (with any command)    also print the readers' trace lines\n"
           "                                  (section offsets and sizes) on standard error\n"
        << CKeepCommands::Usage() << CArchiveCommands::Usage() << CGltfCommands::Usage()
        << "The kind of FILE follows from its name: \"_Keep\" in the name (any letter case)\n"
           "is a keep file, .bfa a texture archive, .lap a lap file, .dam a damage file,\n"
           "anything else a big file or bare model. A game file written over (copy,\n"
           "ai-*, import-ppm, import-gltf) is first kept in \"ZelkaEditor Backups\" beside it.\n";
}

// The usage of one command: its line of the usage text and the lines that
// go on describing it; empty for a word that is no command.
std::string CommandUsage(const std::string& cmd)
{
    // Builds the full usage text in memory and collects the first block whose head line names cmd.
    std::ostringstream all;
    Usage(all);
    std::istringstream lines(all.str());
    const std::string head = "  zelka " + cmd;
    std::string text;
    for (std::string line; std::getline(lines, line);) {
        // The head must be followed by a space or end the line, so "info" matches "  zelka info
        // FILE" but not a line for "infox".
        const bool starts =
            line.compare(0, head.size(), head) == 0 && (line.size() == head.size() || line[head.size()] == ' ');
        // The description goes on in lines indented further.
        const bool goesOn = !text.empty() && line.compare(0, 3, "   ") == 0;
        // Two-space lines such as "  --verbose" and unindented lines end a block; the first such
        // line after a match stops the scan.
        if (starts || goesOn)
            text += line + "\n";
        else if (!text.empty())
            break;
    }
    // Empty when no line names cmd; for example, "--verbose" has no "  zelka --verbose" line.
    return text;
}

// "--help", "-h", and "/?" as Windows programs take it.
bool IsHelpWord(const std::string& word) { return word == "--help" || word == "-h" || word == "/?"; }

// Prints the reason, then the full usage, both on err.
int UsageError(std::ostream& err, const std::string& why)
{
    err << "zelka: " << why << "\n";
    Usage(err);
    return kExitUsage;
}

int Synth(CCliContext& ctx)
{
    if (ctx.args.empty())
        return UsageError(ctx.err, "synth needs a directory");
    std::string dir, track = "Demo";
    CSynthModels::Size size = CSynthModels::Size::Small;
    // Options may come before or after DIR. --track and --size take the next word only when one
    // follows, so a trailing "--size" falls to the next branch and is reported as an unknown
    // option.
    for (std::size_t i = 0; i < ctx.args.size(); ++i) {
        const std::string& a = ctx.args[i];
        if (a == "--track" && i + 1 < ctx.args.size()) {
            track = ctx.args[++i];
        } else if (a == "--size" && i + 1 < ctx.args.size()) {
            std::string s = ctx.args[++i];
            if (s == "small")
                size = CSynthModels::Size::Small;
            else if (s == "large")
                size = CSynthModels::Size::Large;
            else
                return UsageError(ctx.err, "unknown size " + s);
        } else if (!a.empty() && a[0] == '-') {
            return UsageError(ctx.err, "unknown option " + a);
        } else if (dir.empty()) {
            dir = a;
        } else {
            return UsageError(ctx.err, "too many arguments");
        }
    }
    // Checked again here because the arguments may all have been options.
    if (dir.empty())
        return UsageError(ctx.err, "synth needs a directory");
    // A separator would turn the track name into a path.
    if (track.empty() || track.find_first_of("/\\") != std::string::npos)
        return UsageError(ctx.err, "the track name must be a plain name");
    std::vector<std::string> files;
    std::string error;
    if (!CSynthGame::Write(dir, track, size, &files, &error)) {
        ctx.err << "error: " << error << std::endl;
        return kExitFailure;
    }
    // Lists every written file, one per line, on standard output.
    for (const std::string& f : files)
        ctx.out << CPathResolver::ForDisplay(f) << "\n";
    return kExitOk;
}

int ByKind(const std::string& cmd, CCliContext& ctx)
{
    // copy takes exactly two arguments, tree and info exactly one; "zelka tree a b" fails with
    // "tree needs FILE".
    std::size_t want = cmd == "copy" ? 2 : 1;
    if (ctx.args.size() != want)
        return UsageError(ctx.err, cmd + " needs " + (want == 2 ? "IN and OUT" : "FILE"));
    const std::string& file = ctx.args[0];
    // A big file in a name that reads as a keep file is said so, and read
    // and written as the big file it is.
    std::string note;
    // The kind is chosen from the name alone. A note only warns, and the command still runs on the
    // kind returned.
    const CFileKind::Kind kind = CFileKind::ForReading(file, &note);
    if (!note.empty())
        ctx.err << "warning: " << note << std::endl;
    // In every branch, tree and copy are matched by name and anything else runs info. Archive, lap
    // and damage files share CArchiveCommands, and any kind not listed goes to the big-file
    // commands.
    switch (kind) {
    case CFileKind::Keep:
        if (cmd == "tree")
            return CKeepCommands::Tree(file, ctx);
        if (cmd == "copy")
            return CKeepCommands::Copy(file, ctx.args[1], ctx);
        return CKeepCommands::Info(file, ctx);
    case CFileKind::Archive:
    case CFileKind::Lap:
    case CFileKind::Damage:
        if (cmd == "tree")
            return CArchiveCommands::Tree(file, ctx);
        if (cmd == "copy")
            return CArchiveCommands::Copy(file, ctx.args[1], ctx);
        return CArchiveCommands::Info(file, ctx);
    case CFileKind::BigFile:
    default:
        if (cmd == "tree")
            return CBigFileCommands::Tree(file, ctx);
        if (cmd == "copy")
            return CBigFileCommands::Copy(file, ctx.args[1], ctx);
        return CBigFileCommands::Info(file, ctx);
    }
}

} // namespace

int main(int argc, char** argv)
{
    CCommandLine::SetUpStreams();
    std::ios::sync_with_stdio(false);
    CMemorySettings settings; // defaults only: output never depends on the editor's settings
    CCoreServices::SetSettings(&settings);
    // The readers' trace lines (offsets and sizes of what they read) are
    // for --verbose; warnings and errors are always printed.
    std::vector<std::string> words;
    bool verbose = false;
    // "--verbose" is taken out wherever it stands, so it may come before or after the command; the
    // other words keep their order.
    for (const std::string& a : CCommandLine::Arguments(argc, argv)) {
        if (a == "--verbose")
            verbose = true;
        else
            words.push_back(a);
    }
    // A stream with no buffer discards every write. It is static so that it outlives every later
    // use of CCoreServices::Out.
    static std::ostream quiet(nullptr);
    CCoreServices::SetOut(verbose ? &std::cerr : &quiet);

    if (words.empty())
        return UsageError(std::cerr, "no command given");
    std::string cmd = words[0];
    CCliContext ctx{std::vector<std::string>(words.begin() + 1, words.end()), std::cout, std::cerr, {}, {}};
    int rc;
    // "zelka COMMAND --help" and "zelka help COMMAND": that command's usage.
    std::string helpOn;
    // "help X" needs exactly two words. Otherwise a help word anywhere in the arguments asks for
    // cmd's usage; "zelka copy --help" gives helpOn "copy".
    if (cmd == "help" && words.size() == 2)
        helpOn = words[1];
    else if (std::any_of(ctx.args.begin(), ctx.args.end(), IsHelpWord))
        helpOn = cmd;
    const std::string commandUsage = helpOn.empty() ? std::string() : CommandUsage(helpOn);
    // When the usage of a word is empty and that word came from "help X", the command is unknown.
    // When it came from a help word among the arguments, dispatch goes on as usual, with the help
    // word still among the arguments.
    if (!commandUsage.empty()) {
        std::cout << "usage:\n" << commandUsage;
        rc = kExitOk;
    } else if (cmd == "help" && words.size() == 2) {
        rc = UsageError(std::cerr, "unknown command " + words[1]);
    } else if (IsHelpWord(cmd) || cmd == "help") {
        Usage(std::cout);
        rc = kExitOk;
    } else if (cmd == "--version") {
        std::cout << "zelka " ZELKA_VERSION "\n";
        rc = kExitOk;
    } else if (cmd == "tree" || cmd == "copy" || cmd == "info") {
        rc = ByKind(cmd, ctx);
    } else if (cmd == "synth") {
        rc = Synth(ctx);
    } else {
        // Each class sets handled only for its own commands. They are tried in this order, and the
        // rc from a class that did not handle cmd is overwritten.
        bool handled = false;
        rc = CKeepCommands::Run(cmd, ctx, handled);
        if (!handled)
            rc = CArchiveCommands::Run(cmd, ctx, handled);
        if (!handled)
            rc = CGltfCommands::Run(cmd, ctx, handled);
        if (!handled)
            rc = UsageError(std::cerr, "unknown command " + cmd);
    }
    // Flushing first makes a failed write of buffered output show in the state of std::cout. That
    // failure turns even a successful command into kExitFailure.
    std::cout.flush();
    std::cerr.flush();
    if (!std::cout) {
        std::cerr << "error: cannot write the output" << std::endl;
        rc = kExitFailure;
    }
#if defined(ZELKA_POOL_DISABLED)
    // Sanitizer builds free everything, so that leaks are still found.
    ctx.keepUntilExit.clear();
    return rc;
#else
    // _Exit skips destructors and atexit handlers and need not flush C streams, so everything is
    // flushed just before.
    std::fflush(nullptr);
    std::_Exit(rc);
#endif
}

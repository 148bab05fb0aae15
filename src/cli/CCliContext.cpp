#include "CCliContext.h"

#include "CBfa.h"
#include "CBfp.h"
#include "CBfpKeep.h"
#include "CCoreServices.h"
#include "CReport.h"

#include <ostream>

bool SaveWithBackup(const std::string& path, CCliContext& ctx, const std::function<bool(std::string*)>& save)
{
    const CFileBackups::Result r = ctx.backups.Keep(path);
    if (r.status == CFileBackups::Status::Failed) {
        ctx.err << "error: " << r.message << "; " << path << " is left as it was" << std::endl;
        return false;
    }
    std::string error;
    if (!save(&error)) {
        ctx.backups.Withdraw(path, r);
        ctx.err << "error: " << error << std::endl;
        return false;
    }
    if (!r.message.empty())
        ctx.out << r.message << "\n";
    return true;
}

std::vector<std::string> LoadWarningsOf(const CBfp& bigFile) { return bigFile.LoadWarnings(); }

std::vector<std::string> LoadWarningsOf(const CBfa& archive)
{
    if (archive.IsComplete())
        return {};
    return {"ends early; only the whole images and rows in it are kept"};
}

std::vector<std::string> LoadMessagesOf(const CBfpKeep& keep) { return keep.LoadMessages(); }

void PrintWarning(const std::string& text, CCliContext& ctx)
{
    std::string line = text;
    for (char& c : line)
        if (c == '\n' || c == '\r')
            c = ' ';
    ctx.err << "warning: " << line << std::endl;
}

void PrintReport(const CReport& report, CCliContext& ctx)
{
    for (const CReport::Entry& e : report.Entries()) {
        if (e.kind == CReport::Kind::Message)
            PrintWarning(e.text, ctx);
        else
            CCoreServices::Out() << e.text << std::endl;
    }
}

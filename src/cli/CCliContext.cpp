#include "CCliContext.h"

#include "CBfa.h"
#include "CBfp.h"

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

#include "CCliContext.h"

#include "CBfa.h"
#include "CBfp.h"

bool KeepBackupOrFail(const std::string& path, CCliContext& ctx)
{
    const CFileBackups::Result r = ctx.backups.Keep(path);
    if (r.status == CFileBackups::Status::Failed) {
        ctx.err << "error: " << r.message << "; " << path << " is left as it was" << std::endl;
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

#include "CFileSaver.h"

#include "CCoreServices.h"
#include "CEditorPrompts.h"
#include "CFileBackups.h"
#include "CStaleTemps.h"
#include "IPrompts.h"

#include <filesystem>

#include <ostream>

CFileBackups& CFileSaver::Backups()
{
    static CFileBackups backups;
    return backups;
}

bool CFileSaver::SaveAnyway(const std::string& question) { return CEditorPrompts::Get().YesNo(question); }

void CFileSaver::RemoveStaleTemps(const std::string& path)
{
    const std::filesystem::path folder = std::filesystem::u8path(path).parent_path();
    for (const std::filesystem::path& f : {folder, folder / CFileBackups::FolderName()})
        for (const std::string& removed : CStaleTemps::Remove(f.u8string()))
            CCoreServices::Out() << "Removed " << removed << ", left by a save that was cut short" << std::endl;
}

bool CFileSaver::Save(const std::string& path, const std::function<bool(const std::string&)>& write)
{
    std::ostream& out = CCoreServices::Out();
    RemoveStaleTemps(path);
    CFileBackups::Result backup;
    if (!Backups().BeforeSave(path, &backup, SaveAnyway)) {
        out << "Not saved (no backup could be kept): " << path << std::endl;
        return false;
    }
    if (!write(path)) {
        // The file is as it was: a backup of it would only stand beside it.
        Backups().Withdraw(path, backup);
        return false;
    }
    if (!backup.message.empty())
        out << backup.message << std::endl;
    out << "Saved " << path << std::endl;
    return true;
}

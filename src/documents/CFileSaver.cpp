#include "CFileSaver.h"

#include "CCoreServices.h"
#include "CEditorPrompts.h"
#include "CFileBackups.h"
#include "CRecoveryFolder.h"
#include "CStaleTemps.h"
#include "IPrompts.h"

#include <filesystem>
#include <memory>
#include <ostream>

CFileBackups& CFileSaver::Backups()
{
    static CFileBackups backups;
    return backups;
}

bool CFileSaver::SaveAnyway(const std::string& question) { return CEditorPrompts::Get().YesNo(question); }

void CFileSaver::SayRemoved(const std::string& removed)
{
    CCoreServices::Out() << "Removed " << removed << ", left by a save that was cut short" << std::endl;
}

void CFileSaver::RemoveStaleTemps(const std::string& path)
{
    const std::filesystem::path folder = std::filesystem::u8path(path).parent_path();
    for (const std::filesystem::path& f : {folder, folder / CFileBackups::FolderName()})
        for (const std::string& removed : CStaleTemps::Remove(f.u8string()))
            SayRemoved(removed);
}

bool CFileSaver::GoWithoutBackup(const std::string& path, const CFileBackups::Result& backup)
{
    // A file that cannot be replaced goes on: its rename fails and says why.
    if (backup.status != CFileBackups::Status::Failed)
        return true;
    return CEditorPrompts::Get().YesNo(CFileBackups::SaveAnywayText(path, backup));
}

CFileSetWriter::Hooks CFileSaver::SetHooks(CRecoveryFolder* recovery)
{
    CFileSetWriter::Hooks hooks;
    hooks.removedStale = SayRemoved;
    hooks.withoutBackup = GoWithoutBackup;
    if (!recovery)
        return hooks;
    // The mark says which set is being saved, should the program be killed
    // on the way: before any file is replaced, the next start only clears
    // the temporary files; while the files are put in place, it says which
    // set may be mixed.
    auto marker = std::make_shared<std::string>();
    hooks.begin = [recovery, marker](const std::vector<std::string>& paths) {
        *marker = recovery->BeginSetSave(paths);
    };
    hooks.placing = [marker](const std::vector<std::string>& backups) { CRecoveryFolder::Placing(*marker, backups); };
    hooks.end = [marker] { CRecoveryFolder::EndSetSave(*marker); };
    return hooks;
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

#include "CFileSaver.h"

#include "CCoreServices.h"
#include "CFileBackups.h"

#include <ostream>

CFileBackups& CFileSaver::Backups()
{
    static CFileBackups backups;
    return backups;
}

bool CFileSaver::Save(const std::string& path, const std::function<bool(const std::string&)>& write)
{
    std::ostream& out = CCoreServices::Out();
    CFileBackups::Result backup;
    if (!Backups().BeforeSave(path, &backup)) {
        out << "Not saved (no backup could be kept): " << path << std::endl;
        return false;
    }
    if (!backup.message.empty())
        out << backup.message << std::endl;
    if (!write(path))
        return false;
    out << "Saved " << path << std::endl;
    return true;
}

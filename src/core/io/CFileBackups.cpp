#include "CFileBackups.h"

#include "CAtomicFile.h"
#include "CMappedFile.h"
#include "CNativeFile.h"
#include "CText.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {
fs::path FolderOf(const std::string& path) { return fs::u8path(path).parent_path() / CFileBackups::FolderName(); }

const char kOriginalSuffix[] = ".original.bak";

// n when name is "<file>.<n>.bak", else -1.
int NumberOf(const std::string& name, const std::string& file)
{
    const std::string suffix = ".bak";
    if (name.size() <= file.size() + 1 + suffix.size() || name.compare(0, file.size(), file) != 0 ||
        name[file.size()] != '.' || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return -1;
    const std::string digits = name.substr(file.size() + 1, name.size() - file.size() - 1 - suffix.size());
    if (digits.empty() || digits.size() > 9)
        return -1;
    int n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

// A copy of the file from as the new file to, written whole or not at all.
bool CopyFile(const std::string& from, const std::string& to, std::string* error)
{
    CMappedFile source;
    if (!source.Open(from, error))
        return false;
    CAtomicFile file;
    if (!file.Open(to, error))
        return false;
    source.WriteTo(file);
    return file.Commit(error);
}

// Gives the file from the name to: a hard link where the file system
// allows one, else a copy. A game file that has other names already is
// copied (another program may change it in place through one of those); a
// backup's other names are backups.
bool LinkOrCopy(const std::string& from, const std::string& to, bool fromBackup, bool& linked, std::string* error)
{
    linked = (fromBackup || CNativeFile::LinkCount(from) == 1) && CNativeFile::HardLink(from, to, nullptr);
    return linked || CopyFile(from, to, error);
}

void RemoveFile(const std::string& path)
{
    std::error_code ec;
    fs::remove(fs::u8path(path), ec);
}
} // namespace

std::string CFileBackups::Key(const std::string& path)
{
    std::error_code ec;
    fs::path p = fs::absolute(fs::u8path(path), ec);
    if (ec)
        p = fs::u8path(path);
    return p.lexically_normal().u8string();
}

std::string CFileBackups::InFolder(const std::string& path, const std::string& name)
{
    // Spelled the way the path is, folder and separator as given, so that
    // "C:/Games/x.bfp" is kept as "C:/Games/ZelkaEditor Backups/x.bfp.1.bak"
    // on every system.
    const std::string file = fs::u8path(path).filename().u8string();
    const std::string separators = {'/', static_cast<char>(fs::path::preferred_separator)};
    const std::size_t cut = path.find_last_of(separators);
    if (cut != std::string::npos && cut + 1 + file.size() == path.size())
        return path.substr(0, cut + 1) + FolderName() + path[cut] + name;
    return (FolderOf(path) / fs::u8path(name)).u8string();
}

std::string CFileBackups::BackupPath(const std::string& path, int n)
{
    return InFolder(path, fs::u8path(path).filename().u8string() + "." + std::to_string(n) + ".bak");
}

std::string CFileBackups::OriginalPath(const std::string& path)
{
    return InFolder(path, fs::u8path(path).filename().u8string() + kOriginalSuffix);
}

std::set<int> CFileBackups::ExistingNumbers(const std::string& path)
{
    std::set<int> numbers;
    const std::string file = fs::u8path(path).filename().u8string();
    std::error_code ec;
    fs::directory_iterator it(FolderOf(path), ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        int n = NumberOf(it->path().filename().u8string(), file);
        if (n >= 0)
            numbers.insert(n);
    }
    return numbers;
}

void CFileBackups::RemoveFolderIfMadeAndEmpty(const std::string& path)
{
    const std::string folder = Key(FolderOf(path).u8string());
    if (!m_MadeFolders.count(folder))
        return;
    std::error_code ec;
    if (fs::is_empty(fs::u8path(folder), ec) && !ec)
        fs::remove(fs::u8path(folder), ec);
    if (!fs::exists(fs::u8path(folder), ec))
        m_MadeFolders.erase(folder);
}

CFileBackups::Result CFileBackups::Keep(const std::string& path)
{
    Result r;
    const std::string key = Key(path);
    if (m_Done.count(key)) {
        r.status = Status::DoneBefore;
        return r;
    }
    std::error_code ec;
    if (!fs::is_regular_file(fs::u8path(path), ec)) {
        // Nothing from before this run to protect.
        m_Done.insert(key);
        r.status = Status::NoFile;
        return r;
    }
    // A save that cannot replace the file leaves it as it is: no backup
    // of it, and none counted as made for the next save.
    std::string source;
    if (!CAtomicFile::CanReplace(path, &r.error) || !CAtomicFile::ResolveLinks(path, source, &r.error)) {
        r.status = Status::CannotSave;
        return r;
    }
    r.status = Status::Failed;
    auto fail = [&](const std::string& why) {
        r.error = why;
        r.message = CText::Format("Could not keep a backup of %s: %s", path.c_str(), why.c_str());
        RemoveFolderIfMadeAndEmpty(path);
        return r;
    };
    const fs::path folder = FolderOf(path);
    if (fs::create_directories(folder, ec) && !ec)
        m_MadeFolders.insert(Key(folder.u8string()));
    if (ec || !fs::is_directory(folder))
        return fail("cannot make the folder " + folder.u8string() + ": " +
                    (ec ? ec.message() : std::string("not a folder")));
    std::set<int> numbers = ExistingNumbers(path);
    const int next = numbers.empty() ? 1 : *numbers.rbegin() + 1;
    const std::string target = BackupPath(path, next);
    std::string why;
    if (!LinkOrCopy(source, target, false, r.linked, &why))
        return fail(why);
    // The file as it was before its first replacement: this backup when it
    // is the first, or backup 1 where that is still kept.
    const std::string original = OriginalPath(path);
    if (!fs::exists(fs::symlink_status(fs::u8path(original), ec)) && (numbers.empty() || numbers.count(1))) {
        bool linked = false;
        if (!LinkOrCopy(numbers.empty() ? target : BackupPath(path, 1), original, true, linked, &why)) {
            RemoveFile(target);
            return fail(why);
        }
        r.originalPath = original;
    }
    numbers.insert(next);
    // The oldest numbered backups go once there are more than the limit.
    while (static_cast<int>(numbers.size()) > kMaxBackups) {
        RemoveFile(BackupPath(path, *numbers.begin()));
        numbers.erase(numbers.begin());
    }
    m_Done.insert(key);
    r.status = Status::Kept;
    r.backupPath = target;
    r.message = CText::Format("Backup of %s kept as %s", path.c_str(), target.c_str());
    if (!r.originalPath.empty())
        r.message += "\nThe file as it was before this program first replaced it is kept as " + r.originalPath +
                     " until you delete it";
    return r;
}

bool CFileBackups::BeforeSave(const std::string& path, Result* result, const Question& ask)
{
    Result r = Keep(path);
    bool go = true;
    if (r.status == Status::Failed)
        go = ask && ask(SaveAnywayText(path, r));
    if (result)
        *result = r;
    return go;
}

std::string CFileBackups::SaveAnywayText(const std::string& path, const Result& result)
{
    return CText::Format("Could not keep a backup of %s (%s).\nSave anyway?", path.c_str(), result.error.c_str());
}

void CFileBackups::Withdraw(const std::string& path, const Result& result)
{
    if (result.status != Status::Kept && result.status != Status::NoFile)
        return;
    if (result.status == Status::Kept) {
        if (!result.backupPath.empty())
            RemoveFile(result.backupPath);
        if (!result.originalPath.empty())
            RemoveFile(result.originalPath);
    }
    m_Done.erase(Key(path));
    RemoveFolderIfMadeAndEmpty(path);
}

#include "CFileBackups.h"

#include "CAtomicFile.h"
#include "CFileIO.h"
#include "CText.h"

#include <cstdint>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {
fs::path FolderOf(const std::string& path) { return fs::u8path(path).parent_path() / CFileBackups::FolderName(); }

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
} // namespace

std::string CFileBackups::Key(const std::string& path)
{
    std::error_code ec;
    fs::path p = fs::absolute(fs::u8path(path), ec);
    if (ec)
        p = fs::u8path(path);
    return p.lexically_normal().u8string();
}

std::string CFileBackups::BackupPath(const std::string& path, int n)
{
    const std::string file = fs::u8path(path).filename().u8string();
    const std::string name = file + "." + std::to_string(n) + ".bak";
    // Spelled the way the path is, folder and separator as given, so that
    // "C:/Games/x.bfp" is kept as "C:/Games/ZelkaEditor Backups/x.bfp.1.bak"
    // on every system.
    const std::string separators = {'/', static_cast<char>(fs::path::preferred_separator)};
    const std::size_t cut = path.find_last_of(separators);
    if (cut != std::string::npos && cut + 1 + file.size() == path.size())
        return path.substr(0, cut + 1) + FolderName() + path[cut] + name;
    return (FolderOf(path) / fs::u8path(name)).u8string();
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
    if (!CAtomicFile::CanReplace(path, &r.error)) {
        r.status = Status::CannotSave;
        return r;
    }
    r.status = Status::Failed;
    std::vector<std::uint8_t> data;
    if (!CFileIO::ReadAll(path, data, &r.error)) {
        r.message = CText::Format("Could not keep a backup of %s: %s", path.c_str(), r.error.c_str());
        return r;
    }
    const fs::path folder = FolderOf(path);
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder)) {
        r.error = ec ? ec.message() : std::string("not a folder");
        r.error = "cannot make the folder " + folder.u8string() + ": " + r.error;
        r.message = CText::Format("Could not keep a backup of %s: %s", path.c_str(), r.error.c_str());
        return r;
    }
    std::set<int> numbers = ExistingNumbers(path);
    const int next = numbers.empty() ? 1 : *numbers.rbegin() + 1;
    const std::string target = BackupPath(path, next);
    if (!CFileIO::WriteAtomic(target, data, &r.error)) {
        r.message = CText::Format("Could not keep a backup of %s: %s", path.c_str(), r.error.c_str());
        return r;
    }
    numbers.insert(next);
    // The oldest go once there are more than the limit.
    while (static_cast<int>(numbers.size()) > kMaxBackups) {
        fs::remove(fs::u8path(BackupPath(path, *numbers.begin())), ec);
        numbers.erase(numbers.begin());
    }
    m_Done.insert(key);
    r.status = Status::Kept;
    r.backupPath = target;
    r.message = CText::Format("Backup of %s kept as %s", path.c_str(), target.c_str());
    return r;
}

bool CFileBackups::BeforeSave(const std::string& path, Result* result, const Question& ask)
{
    Result r = Keep(path);
    bool go = true;
    if (r.status == Status::Failed)
        go = ask &&
             ask(CText::Format("Could not keep a backup of %s (%s).\nSave anyway?", path.c_str(), r.error.c_str()));
    if (result)
        *result = r;
    return go;
}

void CFileBackups::Withdraw(const std::string& path, const Result& result)
{
    if (result.status != Status::Kept && result.status != Status::NoFile)
        return;
    if (result.status == Status::Kept && !result.backupPath.empty()) {
        std::error_code ec;
        fs::remove(fs::u8path(result.backupPath), ec);
    }
    m_Done.erase(Key(path));
}

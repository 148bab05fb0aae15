/*
 * Writes a set of files through temporaries, backups and renames, recording in each File's state
 * how far it got. Write first drops files whose given bytes already match the disk, then writes
 * every remaining temporary, asks the backup unit to keep each target, and commits the temporaries
 * in order only when all of that succeeded. Settle then marks whatever never ran and withdraws the
 * backups of files that stayed as they were; Files, AnyPlaced and Failure report the outcome.
 */
#include "CFileSetWriter.h"

#include "CAtomicFile.h"
#include "CFileIO.h"
#include "CStaleTemps.h"

#include <algorithm>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

std::size_t CFileSetWriter::Add(const std::string& path, std::vector<std::uint8_t> bytes)
{
    File f;
    f.path = path;
    f.bytes = std::move(bytes);
    m_Files.push_back(std::move(f));
    // Indexes follow the order of the Add calls, which is also the order Write works in.
    return m_Files.size() - 1;
}

std::size_t CFileSetWriter::Add(const std::string& path, Writer write)
{
    File f;
    f.path = path;
    f.write = std::move(write);
    m_Files.push_back(std::move(f));
    return m_Files.size() - 1;
}

bool CFileSetWriter::AnyPlaced() const
{
    return std::any_of(m_Files.begin(), m_Files.end(), [](const File& f) { return f.state == State::Placed; });
}

const CFileSetWriter::File* CFileSetWriter::Failure() const
{
    auto failed = std::find_if(m_Files.begin(), m_Files.end(), [](const File& f) {
        // NotWritten and NotPlaced are left out because they mark files stopped by another file's
        // failure, so the result is the first file by index that failed itself.
        return f.state == State::WriteFailed || f.state == State::NoBackup || f.state == State::RenameFailed;
    });
    return failed == m_Files.end() ? nullptr : &*failed;
}

void CFileSetWriter::RemoveStaleTemps(const std::string& path) const
{
    const fs::path folder = fs::u8path(path).parent_path();
    // Both the target's folder and its backups folder are swept.
    for (const fs::path& dir : {folder, folder / CFileBackups::FolderName()})
        for (const std::string& removed : CStaleTemps::Remove(dir.u8string()))
            if (m_Hooks.removedStale)
                m_Hooks.removedStale(removed);
}

void CFileSetWriter::Settle(State state, const std::vector<bool>& askedBackup)
{
    for (std::size_t i = 0; i < m_Files.size(); ++i) {
        File& f = m_Files[i];
        if (f.state == State::Pending)
            f.state = state;
        // A backup of a file that stays as it was would only stand beside
        // it; the next save keeps one as the first of the run would.
        if (f.state != State::Placed && askedBackup[i])
            m_Backups.Withdraw(f.path, f.backup);
    }
}

bool CFileSetWriter::Write()
{
    std::vector<std::size_t> todo;
    for (std::size_t i = 0; i < m_Files.size(); ++i) {
        File& f = m_Files[i];
        f.state = State::Pending;
        f.error.clear();
        f.backup = CFileBackups::Result();
        std::vector<std::uint8_t> old;
        // Each call to Write starts afresh. A file is skipped only when it has bytes rather than a
        // writer and its current contents read back equal to them; a file that cannot be read is
        // written.
        if (!f.write && CFileIO::ReadAll(f.path, old) && old == f.bytes)
            f.state = State::Unchanged;
        else
            todo.push_back(i);
    }
    // With nothing to write, no hook runs and true is returned.
    if (todo.empty())
        return true;
    std::vector<std::string> paths(todo.size());
    std::transform(todo.begin(), todo.end(), paths.begin(), [this](std::size_t i) { return m_Files[i].path; });
    if (m_Hooks.begin)
        m_Hooks.begin(paths);
    for (const std::string& path : paths)
        RemoveStaleTemps(path);

    // 1. Every file complete beside its target.
    std::vector<std::unique_ptr<CAtomicFile>> temps(m_Files.size());
    bool ok = true;
    // The loop stops at the first failure, and later files stay Pending, so Settle marks them
    // NotWritten. With three files of which the second was unchanged, progress sees index 0 then 1
    // of count 2, then an empty path.
    for (std::size_t n = 0; ok && n < todo.size(); ++n) {
        File& f = m_Files[todo[n]];
        if (m_Hooks.progress)
            m_Hooks.progress(f.path, n, todo.size());
        temps[todo[n]] = std::make_unique<CAtomicFile>();
        CAtomicFile& temp = *temps[todo[n]];
        std::string why;
        const bool written = f.write ? f.write(f.path, temp, &why)
                                     : temp.Open(f.path, &why) && temp.Write(f.bytes.data(), f.bytes.size());
        if (!written || !temp.Finish(&why)) {
            f.state = State::WriteFailed;
            f.error = why.empty() ? "cannot write " + f.path : why;
            ok = false;
        }
    }
    if (m_Hooks.progress)
        m_Hooks.progress(std::string(), 0, 0);

    // 2. Only a set that is ready to go in is backed up.
    std::vector<std::string> backups;
    std::vector<bool> asked(m_Files.size(), false);
    for (std::size_t n = 0; ok && n < todo.size(); ++n) {
        File& f = m_Files[todo[n]];
        // Backups are asked for only after every temporary is complete, so a failed write leaves
        // no backup to take back.
        f.backup = m_Backups.Keep(f.path);
        asked[todo[n]] = true;
        const CFileBackups::Status status = f.backup.status;
        if (status == CFileBackups::Status::Failed || status == CFileBackups::Status::CannotSave) {
            if (!m_Hooks.withoutBackup || !m_Hooks.withoutBackup(f.path, f.backup)) {
                f.state = State::NoBackup;
                f.error = f.backup.error;
                ok = false;
            }
        } else if (!f.backup.backupPath.empty()) {
            backups.push_back(f.backup.backupPath);
        }
    }

    // 3. The renames, one right after the other.
    bool placed = ok;
    if (ok) {
        if (m_Hooks.placing)
            m_Hooks.placing(backups);
        // A failed rename stops the loop: files renamed before it stay Placed, and later ones stay
        // Pending and become NotPlaced.
        for (std::size_t i : todo) {
            File& f = m_Files[i];
            std::string why;
            if (!temps[i]->Commit(&why)) {
                f.state = State::RenameFailed;
                f.error = why;
                placed = false;
                break;
            }
            f.state = State::Placed;
        }
    }
    temps.clear();
    // Settle only overwrites Pending states, so the file that failed keeps its own state and
    // error.
    if (!placed)
        Settle(ok ? State::NotPlaced : State::NotWritten, asked);
    if (m_Hooks.end)
        m_Hooks.end();
    return placed;
}

/*
 * Writes a set of files so that nothing is replaced until every new file is ready. Add only queues
 * a path and its bytes; Write then works in three passes over m_Files. First it compares each file
 * with the disk and writes each changed one to a CAtomicFile temporary, then it keeps a backup of
 * each changed file, then it commits the temporaries one after another. Each File entry carries
 * its state from pass to pass (changed, backupPath, placed), and Files() still reads it after
 * Write returns.
 */
#include "CFileSetWriter.h"

#include "CAtomicFile.h"
#include "CFileBackups.h"
#include "CFileIO.h"
#include "CStaleTemps.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

CFileSetWriter::CFileSetWriter() = default;
CFileSetWriter::~CFileSetWriter() = default;

void CFileSetWriter::Add(const std::string& path, std::vector<std::uint8_t> bytes)
{
    File f;
    f.path = path;
    f.bytes = std::move(bytes);
    m_Files.push_back(std::move(f));
}

bool CFileSetWriter::Write(std::string* error)
{
    std::string why;
    auto fail = [&](const std::string& reason) {
        if (error)
            *error = reason;
        return false;
    };
    std::vector<std::unique_ptr<CAtomicFile>> temps(m_Files.size());
    for (std::size_t i = 0; i < m_Files.size(); ++i) {
        File& f = m_Files[i];
        std::vector<std::uint8_t> old;
        // A file that cannot be read counts as changed, so a new target is written. Equal bytes
        // mean no temporary, no backup and no rename for that file.
        f.changed = !CFileIO::ReadAll(f.path, old) || old != f.bytes;
        if (!f.changed)
            continue;
        // What a save killed half way left beside the file goes first.
        const fs::path folder = fs::u8path(f.path).parent_path();
        // Stale temporaries are removed both beside the target and in its backup folder, before
        // this file's own temporary is made.
        for (const fs::path& dir : {folder, folder / CFileBackups::FolderName()})
            CStaleTemps::Remove(dir.u8string());
        temps[i] = std::make_unique<CAtomicFile>();
        CAtomicFile& temp = *temps[i];
        if (!temp.Open(f.path, &why) || !temp.Write(f.bytes.data(), f.bytes.size()) || !temp.Finish(&why))
            return fail(why.empty() ? "cannot write " + f.path : why);
    }
    // Every file is complete beside its target: now the backups. A backup
    // made for a set that then is not replaced goes again.
    CFileBackups backups;
    std::vector<CFileBackups::Result> kept(m_Files.size());
    // Withdraws every backup kept so far in this call, using the Result stored in kept, and clears
    // the paths and messages so that Files() reports none.
    auto dropBackups = [&] {
        for (std::size_t i = 0; i < m_Files.size(); ++i) {
            if (!m_Files[i].backupPath.empty())
                backups.Withdraw(m_Files[i].path, kept[i]);
            m_Files[i].backupPath.clear();
            m_Files[i].backupMessage.clear();
        }
    };
    for (std::size_t i = 0; i < m_Files.size(); ++i) {
        File& f = m_Files[i];
        if (!f.changed)
            continue;
        kept[i] = backups.Keep(f.path);
        const CFileBackups::Result& r = kept[i];
        // One missing backup stops the whole set before any rename, so no file is replaced without
        // its old contents kept.
        if (r.status == CFileBackups::Status::Failed || r.status == CFileBackups::Status::CannotSave) {
            dropBackups();
            return fail("no backup of " + f.path + " could be kept (" + r.error + "); nothing written");
        }
        f.backupPath = r.backupPath;
        f.backupMessage = r.message;
    }
    // Only entries with a temporary, which are the changed ones, are committed. placed is set
    // after each commit, so on a failure it tells which files already went into place.
    for (std::size_t i = 0; i < m_Files.size(); ++i) {
        if (!temps[i])
            continue;
        if (!temps[i]->Commit(&why)) {
            bool any = false;
            for (const File& f : m_Files)
                any = any || f.placed;
            // The backups are withdrawn only while no file has been placed; once one has been
            // replaced, its backup is the only copy of its old contents.
            if (!any) {
                dropBackups();
                return fail(why + "; nothing written");
            }
            return fail(why + "; only part of the set was put in place, the backups of the files replaced are in " +
                        "their folders' " + CFileBackups::FolderName());
        }
        m_Files[i].placed = true;
    }
    return true;
}

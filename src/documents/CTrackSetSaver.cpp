/*
 * Saves a list of files as one set through CFileSetWriter, then reports what became of each. Parts
 * are added in the order they were queued. Keep parts are written by m_Keep and all others by
 * m_Track. The writer uses the file saver's backup and recovery hooks plus a progress hook that
 * drives the shell's status bar. After Write, savePoint runs only when every file was placed. A
 * second pass then walks m_Parts and set.Files() side by side to print each file's fate and raise
 * a box for each failure.
 */
#include "CTrackSetSaver.h"

#include "CBfp.h"
#include "CBfpKeep.h"
#include "CCoreServices.h"
#include "CEditorPrompts.h"
#include "CFileBackups.h"
#include "CFileSaver.h"
#include "CFileSetWriter.h"
#include "IEditorShell.h"
#include "IPrompts.h"

#include <ostream>

bool CTrackSetSaver::Save(const ProgressText& progressText, const std::function<void()>& savePoint)
{
    using State = CFileSetWriter::State;
    CFileSetWriter set(CFileSaver::Backups());
    CFileSetWriter::Hooks hooks = CFileSaver::SetHooks(m_Shell.Recovery());
    // A count of zero passes an empty text instead of calling progressText, which clears the
    // status bar text.
    hooks.progress = [&](const std::string& path, std::size_t index, std::size_t count) {
        m_Shell.ShowProgress(count ? progressText(path, index, count) : QString(), static_cast<int>(index),
                             static_cast<int>(count));
    };
    set.SetHooks(std::move(hooks));
    // Captured by reference: m_Keep.WriteForSave fills it during Write, and it is read only after
    // Write returns. With two keep parts, the later write's value is the one shown.
    int newSize = 0;
    for (const Part& part : m_Parts) {
        if (part.keep)
            set.Add(part.path, [&](const std::string& path, CAtomicFile& file, std::string* error) {
                return m_Keep.WriteForSave(path, file, newSize, error);
            });
        else
            set.Add(part.path, [&](const std::string& path, CAtomicFile& file, std::string* error) {
                return m_Track.WriteForSave(path, file, error);
            });
    }
    // savePoint runs here, before any report or box below, so the document is marked saved before
    // a box can block.
    const bool all = set.Write();
    if (all)
        savePoint();

    // What happened, now that the files are in place (or not): one box for
    // each file that failed, with the program's words, then which file and
    // why.
    std::ostream& out = CCoreServices::Out();
    bool keepPlaced = false;
    for (std::size_t i = 0; i < m_Parts.size(); ++i) {
        const Part& part = m_Parts[i];
        // Files are read by the same index as m_Parts, matching the order of the Add calls above.
        const CFileSetWriter::File& file = set.Files()[i];
        switch (file.state) {
        case State::Placed:
            if (!file.backup.message.empty())
                out << file.backup.message << std::endl;
            out << "Saved " << part.path;
            if (!all)
                out << " (another file of the set could not be put in place)";
            out << std::endl;
            keepPlaced = keepPlaced || part.keep;
            break;
        case State::NotWritten:
            out << "Not written (another file of the set could not be written): " << part.path << std::endl;
            break;
        case State::NotPlaced:
            out << "Not written (another file of the set could not be put in place): " << part.path << std::endl;
            break;
        case State::NoBackup:
            // The user chose not to save without it.
            out << "Not saved (no backup could be kept): " << part.path << std::endl;
            break;
        case State::WriteFailed:
        case State::RenameFailed: {
            // The path is added only when the error does not already name it. For example, "disk
            // full" for "a.bfp" becomes "a.bfp: disk full".
            const std::string why =
                file.error.find(part.path) == std::string::npos ? part.path + ": " + file.error : file.error;
            CEditorPrompts::Get().Message((part.keep ? "Failed to Save Keep file\n" : "Failed to Save BFP file\n") +
                                          why);
            out << why << std::endl;
            out << "Could not write " << part.path << "; the file is as it was." << std::endl;
            break;
        }
        case State::Pending:
        case State::Unchanged:
            break;
        }
    }
    // all is true here, so no failure box came before this one. The size box appears only when at
    // least one keep part was placed.
    if (all && keepPlaced)
        CEditorPrompts::Get().Message(m_Keep.SizeText(newSize));
    // Only a mixed outcome gets this line. When nothing was placed, the per-file lines have
    // already said so.
    if (set.AnyPlaced() && !all)
        out << "Only part of the set was put in place; the backups of the files replaced are in their folders' "
            << CFileBackups::FolderName() << "." << std::endl;
    return all;
}

/*
 * Handles the start-up offer of work left by killed runs and the reopening of the documents the
 * user picks. OfferRecovery reports interrupted track-set saves, sweeps temporary files beside
 * each orphaned document's files, shows the recovery dialog and then discards, recovers or keeps
 * the checked entries. RecoverDocuments fills m_ReadFrom so that ReadPathFor sends reads of the
 * original paths to the autosaved copies while the documents open, and empties it again before
 * returning; outside that call the map is empty and every path is read as given.
 */
#include "CZelkaEditorApp.h"

#include "CAutosave.h"
#include "CChildFrame.h"
#include "CCoreServices.h"
#include "CEditorPrompts.h"
#include "CDialogRunner.h"
#include "CDocument.h"
#include "CMainFrame.h"
#include "CRecoveryDialog.h"
#include "CStaleTemps.h"
#include "IPrompts.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <iostream>

// The application's offer of the unsaved work of runs that were killed, and
// the recovery of the documents chosen.

std::string CZelkaEditorApp::ReadPathFor(const std::string& path) const
{
    // Paths are looked up in absolute form, as RecoverDocuments stores them, so a relative
    // spelling of the same file still finds its copy; a path not in the map comes back unchanged.
    auto it = m_ReadFrom.find(QFileInfo(QString::fromStdString(path)).absoluteFilePath().toStdString());
    return it == m_ReadFrom.end() ? path : it->second;
}

int CZelkaEditorApp::OfferRecovery()
{
    // With no recovery folder there is neither a report, a cleanup nor an offer.
    if (!m_Recovery)
        return 0;
    // Sets whose files were being put in place when an editor was killed.
    for (const CRecoveryFolder::Interrupted& cut : m_Recovery->InterruptedSaves()) {
        for (const std::string& removed : cut.removed)
            std::cerr << "Removed " << removed << ", left by a save that was cut short" << std::endl;
        // An empty message means no file had been replaced yet, so only the console hears of it;
        // any other message is also shown to the user in a prompt.
        if (cut.message.empty()) {
            std::cerr << "A save of a track set was cut short before any of its files was replaced; they are as they "
                         "were."
                      << std::endl;
            continue;
        }
        std::cerr << cut.message << std::endl;
        CEditorPrompts::Get().Message(cut.message);
    }
    // Empty sessions are forgotten before Orphans is asked for the documents to offer.
    m_Recovery->ForgetEmptySessions();
    std::vector<CRecoveryFolder::Document> docs = m_Recovery->Orphans();
    if (docs.empty())
        return 0;
    std::vector<CRecoveryDialog::Line> lines;
    for (const CRecoveryFolder::Document& doc : docs) {
        CRecoveryDialog::Line line;
        line.title = QString::fromStdString(doc.title);
        QStringList files;
        for (const CRecoveryFolder::File& f : doc.files) {
            files << QString::fromStdString(f.original);
            // The line is flagged when OriginalChanged holds for any one of the document's files.
            line.changedOnDisk = line.changedOnDisk || CRecoveryFolder::OriginalChanged(f);
            // Temporary files a killed save left beside the file go now.
            const std::string folder = QFileInfo(QString::fromStdString(f.original)).absolutePath().toStdString();
            // The sweep runs once per file's folder, so a folder shared by several files is swept
            // more than once.
            for (const std::string& removed : CStaleTemps::Remove(folder))
                std::cerr << "Removed " << removed << ", left by a save that was cut short" << std::endl;
        }
        line.files = files.join("\n");
        // savedAt holds seconds since the epoch and is shown in local time.
        line.savedAt = QDateTime::fromSecsSinceEpoch(doc.savedAt).toString("yyyy-MM-dd hh:mm:ss");
        line.problem = QString::fromStdString(doc.problem);
        // A document with a problem is still listed so the user sees why, but Recover leaves it
        // out below.
        if (!doc.problem.empty())
            std::cerr << "The recovery data of " << doc.title << " cannot be used: " << doc.problem << std::endl;
        lines.push_back(line);
    }
    CRecoveryDialog dialog(lines, m_MainFrame);
    CDialogRunner::Exec(dialog);
    std::vector<CRecoveryFolder::Document> chosen;
    // Checked gives indexes into the dialog's lines, which match docs one to one since every
    // document got exactly one line.
    for (int i : dialog.Checked())
        chosen.push_back(docs[static_cast<std::size_t>(i)]);
    switch (dialog.GetChoice()) {
    // Only the checked documents lose their recovery data; unchecked ones stay in the folder.
    case CRecoveryDialog::Discard:
        for (const CRecoveryFolder::Document& doc : chosen) {
            CRecoveryFolder::Discard(doc);
            std::cerr << "Discarded the unsaved changes of " << doc.title << std::endl;
        }
        return 0;
    // Recover opens only the checked documents that have no problem.
    case CRecoveryDialog::Recover: {
        std::vector<CRecoveryFolder::Document> whole;
        for (const CRecoveryFolder::Document& doc : chosen)
            if (doc.problem.empty())
                whole.push_back(doc);
        return RecoverDocuments(whole);
    }
    // Any other choice, such as closing the dialog, keeps all recovery data untouched.
    default:
        std::cerr << "The unsaved changes of the last run are kept for the next start." << std::endl;
        return 0;
    }
}

// Returns how many documents were found open afterwards and freed of their recovery data; one that
// did not open is not counted.
int CZelkaEditorApp::RecoverDocuments(const std::vector<CRecoveryFolder::Document>& docs)
{
    // The documents open as always, but read the autosaved copies of their
    // files; nothing in the game folder is written.
    m_ReadFrom.clear();
    // Each original file, by absolute path, maps to its stored copy in the document's folder: an
    // original with stored name f1 and folder R is read from R/f1.
    for (const CRecoveryFolder::Document& doc : docs)
        for (const CRecoveryFolder::File& f : doc.files)
            m_ReadFrom[QFileInfo(QString::fromStdString(f.original)).absoluteFilePath().toStdString()] =
                QDir(QString::fromStdString(doc.folder)).filePath(QString::fromStdString(f.stored)).toStdString();
    // Track sets first: their archives may be among the files.
    for (const CRecoveryFolder::Document& doc : docs)
        if (doc.open == "set")
            OpenTrackSet(doc.dir, doc.name, doc.textures);
    // Cars reopen through OpenCar; other documents open by their first file unless already open,
    // as a track set opened above may have taken that file.
    for (const CRecoveryFolder::Document& doc : docs) {
        if (doc.open == "set" || doc.files.empty())
            continue;
        const QString path = QString::fromStdString(doc.files.front().original);
        if (doc.open == "car")
            OpenCar(path);
        else if (!FindOpenDocument(path))
            OpenDocumentFile(path);
    }
    int opened = 0;
    // A document counts as reopened when any one of its files is open now; the first open one
    // found gets the modified flag.
    for (const CRecoveryFolder::Document& doc : docs) {
        CDocument* found = nullptr;
        for (const CRecoveryFolder::File& f : doc.files) {
            found = FindOpenDocument(QString::fromStdString(f.original));
            if (found)
                break;
        }
        if (!found) {
            std::cerr << "Could not open " << doc.title << " again; its recovery data is kept." << std::endl;
            continue;
        }
        // The recovered state is unsaved: the user decides whether to
        // save it. Its data is autosaved in this run before the old copy
        // goes.
        found->SetModifiedFlag(true);
        if (m_Autosave)
            m_Autosave->SaveNow(found);
        // Only once the document is open does its old recovery data go; one that failed to open
        // keeps it for another try.
        CRecoveryFolder::Discard(doc);
        std::cerr << "Recovered " << doc.title << " as autosaved at "
                  << QDateTime::fromSecsSinceEpoch(doc.savedAt).toString("yyyy-MM-dd hh:mm:ss").toStdString()
                  << "; its changes are not saved yet." << std::endl;
        ++opened;
    }
    // Emptied so that later reads go to the real files again.
    m_ReadFrom.clear();
    // Titles are refreshed once, after every recovered document has had its modified flag set.
    for (QMdiSubWindow* w : m_MainFrame->MdiArea()->subWindowList())
        if (auto* child = qobject_cast<CChildFrame*>(w))
            child->UpdateTitle();
    m_MainFrame->UpdateTitle();
    return opened;
}

/*
 * Runs the editor's application object, which owns the open documents, the main window, the
 * settings store, the prompts and the autosave, and registers the settings and prompts as
 * process-wide services for the core. A document comes in through OpenDocumentFile or NewDocument,
 * is adopted (shell, object tree, autosave watch), stored in m_Documents and shown in an MDI
 * child. It is destroyed when ViewClosed sees its last view go. InitInstance has to run before any
 * document opens, since opening uses the main frame, and ExitInstance deletes the windows before
 * the documents.
 */
#include "CZelkaEditorApp.h"

#include "CAboutDialogs.h"
#include "CAutosave.h"
#include "CAutosaveDialog.h"
#include "CRecoveryDialog.h"
#include "CStaleTemps.h"
#include "CBfa.h"
#include "CBfaImageDocument.h"
#include "CBfaImageView.h"
#include "CBfp.h"
#include "CBfpKeep.h"
#include "CBusyCursor.h"
#include "CGltfImportCommand.h"
#include "CDam.h"
#include "CM3d.h"
#include "CChildFrame.h"
#include "CCommandIds.h"
#include "CCoreServices.h"
#include "CEditorPrompts.h"
#include "CDialogRunner.h"
#include "CDocumentFactory.h"
#include "CFileDialogs.h"
#include "CFileIO.h"
#include "CGameFileOpener.h"
#include "CGameFolder.h"
#include "CMainFrame.h"
#include "CObjectTree.h"
#include "CObjectTreeModel.h"
#include "CPathResolver.h"
#include "CQtPrompts.h"
#include "CQtSettings.h"
#include "CText.h"
#include "CTrackSelector.h"
#include "CZelkaEditorDoc.h"
#include "CZelkaEditorView.h"
#include "CZelkaEditor2DView.h"
#include "IPrompts.h"

#include <QApplication>
#include <QDateTime>
#include <QStandardPaths>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <iostream>

// The prompts reach the main frame through a callback, because the frame is only created in
// InitInstance; until then dialogs get no parent.
CZelkaEditorApp::CZelkaEditorApp()
{
    m_Settings = std::make_unique<CQtSettings>();
    m_Prompts = std::make_unique<CQtPrompts>([this] { return static_cast<QWidget*>(m_MainFrame); });
    CCoreServices::SetSettings(m_Settings.get());
    CEditorPrompts::Set(m_Prompts.get());
    AddCommands();
}

// Teardown goes in order: documents first, then the autosave that watched them, then the recovery
// folder, and the main frame before the services are unregistered.
CZelkaEditorApp::~CZelkaEditorApp()
{
    m_Documents.clear();
    m_Autosave.reset();
    if (m_Recovery)
        m_Recovery->Release();
    m_Loose.clear();
    delete m_MainFrame;
    m_MainFrame = nullptr;
    CEditorPrompts::Set(nullptr);
    CCoreServices::SetSettings(nullptr);
}

CObjectTreeModel* CZelkaEditorApp::ObjectTree() const
{
    return m_MainFrame ? m_MainFrame->ObjectTree()->Model() : nullptr;
}

ITreeSink& CZelkaEditorApp::Tree() const { return *ObjectTree(); }

// Always returns true. A missing data location or a failed claim of the recovery folder only turns
// autosave off for this run.
bool CZelkaEditorApp::InitInstance(bool show)
{
    m_MainFrame = new CMainFrame(*this);
    m_MainFrame->ObjectTree()->SetDocumentResolver([this](TreeEntry entry) { return DocumentOfEntry(entry); });
    // Only a stored 1 turns proximity editing on; any other value, or none at all, leaves it off.
    m_ProximityEditing = m_Settings->GetInt("Settings", "proximityEditing", 0) == 1;
    std::cerr << (m_ProximityEditing ? "Proximity Editing Enabled" : "Proximity Editing Disabled") << std::endl;
    // The window comes back where the user left it; the first time it
    // takes the size that fits the screen.
    if (!m_MainFrame->RestoreLayout(m_Settings->Store()))
        m_MainFrame->PlaceForScreen();
    if (show)
        m_MainFrame->show();
    m_MainFrame->UpdateCommandUI();
    // Unsaved work goes to a recovery folder of this run, in the user's
    // data location, never into the game folder.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (!data.isEmpty()) {
        m_Recovery = std::make_unique<CRecoveryFolder>(QDir(data).filePath("recovery").toStdString());
        std::string error;
        if (m_Recovery->Claim(&error)) {
            m_Autosave = std::make_unique<CAutosave>(*m_Recovery);
            m_Autosave->SetInterval(AutosaveSeconds());
            // Documents that opened before the autosave existed are watched here; later ones are
            // watched through Adopt.
            for (const auto& doc : m_Documents)
                m_Autosave->Watch(doc.get());
        } else {
            std::cerr << "No autosave in this run: " << error << std::endl;
            m_Recovery.reset();
        }
    }
    return true;
}

int CZelkaEditorApp::ExitInstance()
{
    // Windows closed on the way out (File Exit) are still waiting to be
    // deleted: they go first, while their documents are there.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (m_MainFrame)
        for (QMdiSubWindow* w : m_MainFrame->MdiArea()->subWindowList())
            delete w;
    m_Documents.clear();
    m_Loose.clear();
    // Every document is closed: nothing is left to recover.
    m_Autosave.reset();
    if (m_Recovery)
        m_Recovery->Release();
    // The flag is written after the documents are gone and then synced, so it reaches the store
    // before the process ends.
    m_Settings->WriteInt("Settings", "proximityEditing", m_ProximityEditing ? 1 : 0);
    m_Settings->Store().sync();
    return 0;
}

CDocument* CZelkaEditorApp::FindOpenDocument(const QString& path) const
{
    // Paths are compared in absolute form, so relative and absolute spellings of one file match; a
    // document without a path never matches.
    QString want = QFileInfo(path).absoluteFilePath();
    for (const auto& doc : m_Documents)
        if (!doc->GetPathName().isEmpty() && QFileInfo(doc->GetPathName()).absoluteFilePath() == want)
            return doc.get();
    return nullptr;
}

void CZelkaEditorApp::Adopt(CDocument& doc)
{
    doc.SetShell(this);
    doc.SetTree(&Tree());
    if (m_Autosave)
        m_Autosave->Watch(&doc);
}

QWidget* CZelkaEditorApp::DialogParent() const { return m_MainFrame; }

std::vector<CDocument*> CZelkaEditorApp::OpenDocuments() const
{
    std::vector<CDocument*> docs;
    for (const auto& doc : m_Documents)
        docs.push_back(doc.get());
    return docs;
}

QPrinter* CZelkaEditorApp::Printer() { return m_MainFrame ? &m_MainFrame->Printer() : nullptr; }

void CZelkaEditorApp::ShowStatus(const QString& text)
{
    if (!m_MainFrame)
        return;
    if (text.isEmpty())
        m_MainFrame->statusBar()->clearMessage();
    else
        m_MainFrame->statusBar()->showMessage(text);
}

void CZelkaEditorApp::ShowProgress(const QString& text, int done, int total)
{
    if (m_MainFrame)
        m_MainFrame->ShowProgress(text, done, total);
}

// The entry is first raised to its top-level entry and then matched against each document's file
// entries. With no tree, or a top entry of 0, the result is null.
CDocument* CZelkaEditorApp::DocumentOfEntry(TreeEntry entry) const
{
    CObjectTreeModel* tree = ObjectTree();
    const TreeEntry top = tree ? tree->GetTopEntry(entry) : 0;
    if (!top)
        return nullptr;
    for (const auto& doc : m_Documents)
        if (doc->OwnsFileEntry(top))
            return doc.get();
    return nullptr;
}

CDocument* CZelkaEditorApp::ActiveDocument() const { return m_MainFrame ? m_MainFrame->ActiveDocument() : nullptr; }

void CZelkaEditorApp::AddDocument(std::unique_ptr<CDocument> doc) { m_Documents.push_back(std::move(doc)); }

// Returns the document that shows the file, or null when nothing opened. A file already open is
// brought to the front instead of being loaded twice.
CDocument* CZelkaEditorApp::OpenDocumentFile(const QString& given, bool models)
{
    // Shown in the system's form wherever it appears (the tree, the output
    // window), however it was given (a recent entry of an older version).
    const QString path = QDir::toNativeSeparators(given);
    if (CDocument* open = FindOpenDocument(path)) {
        if (!open->GetViews().isEmpty())
            if (auto* frame = qobject_cast<QMdiSubWindow*>(open->GetViews().first()->parentWidget()))
                m_MainFrame->MdiArea()->setActiveSubWindow(frame);
        return open;
    }
    // A glTF is brought into a track by its import, never opened as a
    // file of the game.
    if (CGltfImportCommand::IsBinaryGltf(path)) {
        CGltfImportCommand::OfferInsteadOfOpening(TrackToImportInto(), path);
        return nullptr;
    }
    std::unique_ptr<CDocument> doc = CDocumentFactory::ForFile(path);
    // A path that is not a regular file, whether missing or a directory, stops here with a
    // message.
    if (!QFileInfo(path).isFile()) {
        CEditorPrompts::Get().Message(CText::Format("Cannot open %s: no such file.", path.toStdString().c_str()));
        return nullptr;
    }
    // Adopt comes before OnOpenDocument, so shell, tree and autosave are already attached while
    // the file loads.
    Adopt(*doc);
    if (models)
        if (auto* track = dynamic_cast<CZelkaEditorDoc*>(doc.get()))
            track->OpenAsModels();
    CBusyCursor busy;
    // On failure the unique_ptr frees the document on return. Only track documents get the message
    // box here.
    if (!doc->OnOpenDocument(path)) {
        // An archive has said why already.
        if (auto* track = dynamic_cast<CZelkaEditorDoc*>(doc.get())) {
            const std::string& reason = track->LoadError();
            if (!reason.empty())
                std::cerr << "Cannot open " << path.toStdString() << ": " << reason << std::endl;
            CEditorPrompts::Get().Message(CText::Format("Cannot open %s.", path.toStdString().c_str()));
        }
        return nullptr;
    }
    doc->SetPathName(QFileInfo(path).absoluteFilePath());
    CDocument* raw = doc.get();
    AddDocument(std::move(doc));
    // An installed view factory goes first. When it returns null, track documents get a 3D view
    // and image documents an image view.
    QWidget* view = m_ViewFactory ? m_ViewFactory(raw) : nullptr;
    if (!view) {
        if (auto* track = dynamic_cast<CZelkaEditorDoc*>(raw))
            view = new CZelkaEditorView(track);
        else if (auto* images = dynamic_cast<CBfaImageDocument*>(raw))
            view = new CBfaImageView(images);
    }
    m_MainFrame->AddChild(raw, view);
    AddRecentFile(raw->GetPathName());
    ObjectTree()->Flush();
    return raw;
}

// The active document wins when it is a track with models; otherwise a track with models is
// returned only when exactly one is open, and two or more give null.
CZelkaEditorDoc* CZelkaEditorApp::TrackToImportInto() const
{
    auto hasModels = [](CDocument* d) {
        auto* track = dynamic_cast<CZelkaEditorDoc*>(d);
        return track && track->m_Track && track->m_Track->GetModelCount() > 0 ? track : nullptr;
    };
    if (CZelkaEditorDoc* active = hasModels(ActiveDocument()))
        return active;
    // Else the one track open, if there is just one.
    CZelkaEditorDoc* found = nullptr;
    for (const auto& d : m_Documents)
        if (CZelkaEditorDoc* track = hasModels(d.get())) {
            if (found)
                return nullptr;
            found = track;
        }
    return found;
}

CDocument* CZelkaEditorApp::NewDocument()
{
    auto doc = std::make_unique<CBfaImageDocument>();
    Adopt(*doc);
    CBfaImageDocument* raw = doc.get();
    AddDocument(std::move(doc));
    m_MainFrame->AddChild(raw, new CBfaImageView(raw));
    return raw;
}

// An empty path opens a Save As dialog that proposes the current path, or the title for a document
// never saved, using bfp for tracks and bfa for the rest. Cancelling returns false with nothing
// written.
bool CZelkaEditorApp::SaveDocument(CDocument* doc, const QString& pathIn)
{
    if (!doc)
        return false;
    QString path = pathIn;
    if (path.isEmpty()) {
        const bool track = doc->IsTrackDocument();
        // The document's own folder and name are proposed.
        CFileDialogs::Place place;
        place.key = "SaveAs";
        const QString proposed = doc->GetPathName().isEmpty() ? doc->GetTitle() : doc->GetPathName();
        path = CFileDialogs::Save(m_MainFrame, "Save As", proposed, track ? "bfp" : "bfa",
                                  track ? "Zelka  Data Files (*.bfp)" : "Zelka  Image Files (*.bfa)", place);
        if (path.isEmpty())
            return false;
    }
    CBusyCursor busy;
    if (!doc->OnSaveDocument(path)) {
        std::cerr << "Failed to save " << path.toStdString() << "; the document keeps its changes." << std::endl;
        return false;
    }
    // Renamed is called only when the absolute path really changes, e.g. a Save As into another
    // folder, not a plain Save.
    const QString oldPath = doc->GetPathName();
    doc->SetPathName(QFileInfo(path).absoluteFilePath());
    if (doc->GetPathName() != oldPath)
        doc->Renamed(oldPath);
    AddRecentFile(doc->GetPathName());
    // A save that left part of the data unwritten (the keep data of a
    // track) keeps the document modified.
    if (doc->SavesAllData(path)) {
        doc->SetModifiedFlag(false);
        doc->Commands().MarkSaved();
    } else {
        std::cerr << "The rest of the document's data is not in " << path.toStdString()
                  << "; it is saved with Save Track." << std::endl;
    }
    // The titles show the new name and lose the marker.
    for (QMdiSubWindow* w : m_MainFrame->MdiArea()->subWindowList())
        if (auto* child = qobject_cast<CChildFrame*>(w))
            if (child->Document() == doc)
                child->UpdateTitle();
    m_MainFrame->UpdateTitle();
    return true;
}

// Returns true when the caller may go on closing: the document was unmodified, its changes were
// discarded, or the save succeeded.
bool CZelkaEditorApp::AskToSave(CDocument* document)
{
    if (!document->IsModified())
        return true;
    QWidget* parent = m_MainFrame;
    QMessageBox box(QMessageBox::Warning, "ZelkaEditor", QString("Save changes to %1?").arg(document->GetTitle()),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
    box.setDefaultButton(QMessageBox::Save);
    const int answer = CDialogRunner::Exec(box);
    if (answer == QMessageBox::Discard)
        return true;
    if (answer == QMessageBox::Save) {
        // A track set's keep data goes back to the file it came from too:
        // a "Save" here must not leave part of the changes behind.
        auto* track = dynamic_cast<CZelkaEditorDoc*>(document);
        // A track with keep data that its own file does not hold is saved with SaveAllFiles, so
        // every file it came from is written, not only that one.
        if (track && !track->KeepPath().empty() && !track->SavesAllData(track->GetPathName()))
            return track->SaveAllFiles();
        return SaveDocument(document, document->GetPathName());
    }
    // Cancel, a closed box, or a run that cannot ask: the document stays.
    return false;
}

void CZelkaEditorApp::CloseDocument(CDocument* doc)
{
    // The view list is copied before any frame is deleted, so deletions that change the document's
    // own list do not disturb the loop.
    for (QWidget* view : QList<QWidget*>(doc->GetViews()))
        if (auto* frame = qobject_cast<QMdiSubWindow*>(view->parentWidget()))
            delete frame;
}

// Removes the view and destroys the document once its last view is gone; a document that is not in
// m_Documents is left alone.
void CZelkaEditorApp::ViewClosed(CDocument* doc, QWidget* view)
{
    // A window that outlives the documents (deleted with the main frame)
    // has nothing left to tell.
    auto owned = std::find_if(m_Documents.begin(), m_Documents.end(),
                              [doc](const std::unique_ptr<CDocument>& d) { return d.get() == doc; });
    if (owned == m_Documents.end())
        return;
    doc->RemoveView(view);
    if (!doc->GetViews().isEmpty())
        return;
    for (auto it = m_Documents.begin(); it != m_Documents.end(); ++it)
        if (it->get() == doc) {
            // The pointer leaves the list before the document is destroyed, so m_Documents no
            // longer holds it while its destructor runs.
            std::unique_ptr<CDocument> dying = std::move(*it);
            m_Documents.erase(it);
            dying.reset();
            break;
        }
    // The closing frame is still being destroyed: update once it is gone.
    if (m_MainFrame)
        QTimer::singleShot(0, m_MainFrame, [frame = m_MainFrame] {
            frame->UpdateMenu();
            frame->UpdateCommandUI();
        });
}

QWidget* CZelkaEditorApp::OpenNewWindow(CDocument* doc)
{
    if (!doc)
        return nullptr;
    QWidget* view = m_ViewFactory ? m_ViewFactory(doc) : nullptr;
    if (!view) {
        if (auto* track = dynamic_cast<CZelkaEditorDoc*>(doc))
            view = new CZelkaEditorView(track);
        else if (auto* images = dynamic_cast<CBfaImageDocument*>(doc))
            view = new CBfaImageView(images);
    }
    m_MainFrame->AddChild(doc, view);
    return view;
}

void CZelkaEditorApp::Open2DView(CZelkaEditorDoc* doc)
{
    if (!doc || !m_MainFrame)
        return;
    // OnInitialUpdate runs only after AddChild has given the view its MDI frame.
    auto* view = new CZelkaEditor2DView(doc);
    m_MainFrame->AddChild(doc, view);
    view->OnInitialUpdate();
}

void CZelkaEditorApp::OpenTrackSet(const std::string& dir, const std::string& name, bool loadTextures)
{
    CGameFileOpener::OpenTrackSet(*this, dir, name, loadTextures);
}

CZelkaEditorDoc* CZelkaEditorApp::OpenCar(const QString& path) { return CGameFileOpener::OpenCar(*this, path); }

void CZelkaEditorApp::CascadeBehind(CDocument* doc)
{
    if (!m_MainFrame || !doc || doc->GetViews().isEmpty())
        return;
    if (auto* frame = qobject_cast<QMdiSubWindow*>(doc->GetViews().first()->parentWidget())) {
        m_MainFrame->MdiArea()->setActiveSubWindow(frame);
        m_MainFrame->CascadeWindows();
    }
}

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
#include "CFileDialogs.h"
#include "CFileIO.h"
#include "CGameFolder.h"
#include "CFileKind.h"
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
#include <QPageSetupDialog>
#include <QPrinter>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <iostream>

namespace {
CZelkaEditorApp* g_app = nullptr;
const int kRecentFiles = 4;
const char* const kOpenFilters = "Zelka  Data Files (*.m3d);;Zelka  Data Files (*.bfp);;"
                                 "Zelka  Image Files (*.bfa);;All Files (*)";
} // namespace

CZelkaEditorApp::CZelkaEditorApp()
{
    g_app = this;
    m_Settings = std::make_unique<CQtSettings>();
    m_Prompts = std::make_unique<CQtPrompts>();
    CCoreServices::SetSettings(m_Settings.get());
    CEditorPrompts::Set(m_Prompts.get());
    AddCommands();
}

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
    if (g_app == this)
        g_app = nullptr;
}

CZelkaEditorApp* CZelkaEditorApp::Instance() { return g_app; }

CObjectTreeModel* CZelkaEditorApp::ObjectTree() const
{
    return m_MainFrame ? m_MainFrame->ObjectTree()->Model() : nullptr;
}

ITreeSink& CZelkaEditorApp::Tree() const { return *ObjectTree(); }

bool CZelkaEditorApp::InitInstance(bool show)
{
    m_MainFrame = new CMainFrame;
    m_MainFrame->ObjectTree()->SetDocumentResolver([this](TreeEntry entry) { return DocumentOfEntry(entry); });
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
            for (const auto& doc : m_Documents)
                m_Autosave->Watch(doc.get());
        } else {
            std::cerr << "No autosave in this run: " << error << std::endl;
            m_Recovery.reset();
        }
    }
    return true;
}

std::string CZelkaEditorApp::ReadPathFor(const std::string& path) const
{
    auto it = m_ReadFrom.find(QFileInfo(QString::fromStdString(path)).absoluteFilePath().toStdString());
    return it == m_ReadFrom.end() ? path : it->second;
}

int CZelkaEditorApp::OfferRecovery()
{
    if (!m_Recovery)
        return 0;
    // Sets whose files were being put in place when an editor was killed.
    for (const CRecoveryFolder::Interrupted& cut : m_Recovery->InterruptedSaves()) {
        for (const std::string& removed : cut.removed)
            std::cerr << "Removed " << removed << ", left by a save that was cut short" << std::endl;
        if (cut.message.empty()) {
            std::cerr << "A save of a track set was cut short before any of its files was replaced; they are as they "
                         "were."
                      << std::endl;
            continue;
        }
        std::cerr << cut.message << std::endl;
        CEditorPrompts::Get().Message(cut.message);
    }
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
            line.changedOnDisk = line.changedOnDisk || CRecoveryFolder::OriginalChanged(f);
            // Temporary files a killed save left beside the file go now.
            const std::string folder = QFileInfo(QString::fromStdString(f.original)).absolutePath().toStdString();
            for (const std::string& removed : CStaleTemps::Remove(folder))
                std::cerr << "Removed " << removed << ", left by a save that was cut short" << std::endl;
        }
        line.files = files.join("\n");
        line.savedAt = QDateTime::fromSecsSinceEpoch(doc.savedAt).toString("yyyy-MM-dd hh:mm:ss");
        line.problem = QString::fromStdString(doc.problem);
        if (!doc.problem.empty())
            std::cerr << "The recovery data of " << doc.title << " cannot be used: " << doc.problem << std::endl;
        lines.push_back(line);
    }
    CRecoveryDialog dialog(lines, m_MainFrame);
    CDialogRunner::Exec(dialog);
    std::vector<CRecoveryFolder::Document> chosen;
    for (int i : dialog.Checked())
        chosen.push_back(docs[static_cast<std::size_t>(i)]);
    switch (dialog.GetChoice()) {
    case CRecoveryDialog::Discard:
        for (const CRecoveryFolder::Document& doc : chosen) {
            CRecoveryFolder::Discard(doc);
            std::cerr << "Discarded the unsaved changes of " << doc.title << std::endl;
        }
        return 0;
    case CRecoveryDialog::Recover: {
        std::vector<CRecoveryFolder::Document> whole;
        for (const CRecoveryFolder::Document& doc : chosen)
            if (doc.problem.empty())
                whole.push_back(doc);
        return RecoverDocuments(whole);
    }
    default:
        std::cerr << "The unsaved changes of the last run are kept for the next start." << std::endl;
        return 0;
    }
}

int CZelkaEditorApp::RecoverDocuments(const std::vector<CRecoveryFolder::Document>& docs)
{
    // The documents open as always, but read the autosaved copies of their
    // files; nothing in the game folder is written.
    m_ReadFrom.clear();
    for (const CRecoveryFolder::Document& doc : docs)
        for (const CRecoveryFolder::File& f : doc.files)
            m_ReadFrom[QFileInfo(QString::fromStdString(f.original)).absoluteFilePath().toStdString()] =
                QDir(QString::fromStdString(doc.folder)).filePath(QString::fromStdString(f.stored)).toStdString();
    // Track sets first: their archives may be among the files.
    for (const CRecoveryFolder::Document& doc : docs)
        if (doc.open == "set")
            OpenTrackSet(doc.dir, doc.name, doc.textures);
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
        CRecoveryFolder::Discard(doc);
        std::cerr << "Recovered " << doc.title << " as autosaved at "
                  << QDateTime::fromSecsSinceEpoch(doc.savedAt).toString("yyyy-MM-dd hh:mm:ss").toStdString()
                  << "; its changes are not saved yet." << std::endl;
        ++opened;
    }
    m_ReadFrom.clear();
    for (QMdiSubWindow* w : m_MainFrame->MdiArea()->subWindowList())
        if (auto* child = qobject_cast<CChildFrame*>(w))
            child->UpdateTitle();
    m_MainFrame->UpdateTitle();
    return opened;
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
    m_Settings->WriteInt("Settings", "proximityEditing", m_ProximityEditing ? 1 : 0);
    m_Settings->Store().sync();
    return 0;
}

QString CZelkaEditorApp::GameFolder(std::string (*where)(const std::string& dir)) const
{
    const std::string dir = GetGameDirectory();
    if (dir.empty())
        return QString();
    return QString::fromStdString(CPathResolver::Map(where(dir)));
}

QString CZelkaEditorApp::CutAtLastSeparator(const QString& value)
{
    int at = static_cast<int>(value.lastIndexOf('\\'));
#ifndef _WIN32
    // Where '/' separates folders it counts as well.
    at = std::max(at, static_cast<int>(value.lastIndexOf('/')));
#endif
    if (at < 0)
        return QString();
    return value.left(at);
}

std::string CZelkaEditorApp::GetGameDirectory() const
{
    if (!m_GameDirOverride.isEmpty())
        return m_GameDirOverride.toStdString();
    std::string stored = m_Settings->GetString("Preferences", "ZelkaLocation", "");
    if (!stored.empty())
        return stored;
    QString machine = CQtSettings::MachineGameDirectory();
    if (machine.isEmpty())
        return std::string();
    return CutAtLastSeparator(machine).toStdString();
}

CDocument* CZelkaEditorApp::FindOpenDocument(const QString& path) const
{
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
    std::unique_ptr<CDocument> doc;
    if (CFileKind::FromPath(path.toStdString()) == CFileKind::Archive)
        doc = std::make_unique<CBfaImageDocument>();
    else if (QFileInfo(path).suffix().toLower() == "bfp")
        doc = std::make_unique<CZelkaEditorDoc>(CDocument::TrackBigFile);
    else
        doc = std::make_unique<CZelkaEditorDoc>(CDocument::TrackModel);
    if (!QFileInfo(path).isFile()) {
        CEditorPrompts::Get().Message(CText::Format("Cannot open %s: no such file.", path.toStdString().c_str()));
        return nullptr;
    }
    Adopt(*doc);
    if (models)
        if (auto* track = dynamic_cast<CZelkaEditorDoc*>(doc.get()))
            track->OpenAsModels();
    CBusyCursor busy;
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

void CZelkaEditorApp::CloseDocument(CDocument* doc)
{
    for (QWidget* view : QList<QWidget*>(doc->GetViews()))
        if (auto* frame = qobject_cast<QMdiSubWindow*>(view->parentWidget()))
            delete frame;
}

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
    auto* view = new CZelkaEditor2DView(doc);
    m_MainFrame->AddChild(doc, view);
    view->OnInitialUpdate();
}

void CZelkaEditorApp::OpenTrackSet(const std::string& dir, const std::string& name, bool loadTextures)
{
    ITreeSink& tree = Tree();
    CBusyCursor busy;
    const std::string trackText = CGameFolder::TrackFile(dir, name);
    const QString trackPath = QString::fromStdString(CPathResolver::Map(trackText));
    // A track that is open already is read again from the game's files:
    // unsaved changes are the user's to keep or drop first.
    if (CDocument* open = FindOpenDocument(trackPath)) {
        if (!CChildFrame::AskToSave(open))
            return;
        CloseDocument(open);
    }
    CDocument* opened = OpenDocumentFile(trackPath, true);
    auto* doc = dynamic_cast<CZelkaEditorDoc*>(opened);
    if (!doc)
        return;
    doc->m_SetDir = dir;
    doc->m_SetName = name;
    doc->m_SetTextures = loadTextures;
    TreeEntry entry = doc->AddFileEntry(CText::Format("Zelka Track %s", name.c_str()));
    doc->m_TreeEntry = entry;
    const std::string lower = CText::ToLower(name);
    const char* d = dir.c_str();
    tree.AddTreeEntry(entry, CText::Format("TrackFile %s\\Data\\BigFiles\\Track\\%s.bfp", d, name.c_str()), 2);
    tree.AddTreeEntry(entry, CText::Format("Objects %s\\Data\\BigFiles\\Data\\%s_Free.bfp", d, name.c_str()), 2);
    tree.AddTreeEntry(entry, CText::Format("Unkown Data File %s\\Data\\BigFiles\\Data\\%s_Keep.bfp", d, name.c_str()),
                      2);
    tree.AddTreeEntry(entry, CText::Format("Textures File %s\\Data\\BFAs\\%s.bfa", d, name.c_str()), 2);
    tree.AddTreeEntry(entry, CText::Format("Horizon File %s\\Data\\BFAs\\%shor.bfa", d, lower.c_str()), 2);
    tree.AddTreeEntry(entry, CText::Format("Horizon File? %s\\Data\\BFAs\\%shorNA.bfa", d, lower.c_str()), 2);
    doc->m_Track->m_SaveFlags = true;
    doc->LoadKeepFile(CPathResolver::Map(CGameFolder::KeepFile(dir, name)));
    doc->LoadFreeFile(CPathResolver::Map(CGameFolder::FreeFile(dir, name)));
    if (loadTextures) {
        const std::string archive = CPathResolver::Map(CGameFolder::TrackArchive(dir, name));
        if (!CFileIO::Exists(archive)) {
            CEditorPrompts::Get().Message(CText::Format("Track image File '%s' does not exist", archive.c_str()));
        } else {
            // The track's models are drawn with the archive's images too.
            auto textures = std::make_unique<CBfa>();
            if (textures->Load(ReadPathFor(archive)))
                doc->AddTextureArchive(std::move(textures));
            CDocument* images = OpenDocumentFile(QString::fromStdString(archive));
            // The track stays the window in front, with the archive's title
            // bar showing above it.
            if (images && !doc->GetViews().isEmpty())
                if (auto* frame = qobject_cast<QMdiSubWindow*>(doc->GetViews().first()->parentWidget())) {
                    m_MainFrame->MdiArea()->setActiveSubWindow(frame);
                    m_MainFrame->CascadeWindows();
                }
        }
    }
    ObjectTree()->Flush();
}

CZelkaEditorDoc* CZelkaEditorApp::OpenCar(const QString& path)
{
    auto* doc = dynamic_cast<CZelkaEditorDoc*>(OpenDocumentFile(path, true));
    if (!doc)
        return nullptr;
    doc->m_CarMode = 1;
    const std::string dir = GetGameDirectory();
    const std::string archive = CPathResolver::Map(CGameFolder::CarArchive(dir));
    auto textures = std::make_unique<CBfa>();
    textures->Load(archive);
    doc->AddTextureArchive(std::move(textures));
    doc->UpdateAllViews();
    doc->LoadDamageFile(CPathResolver::Map(CGameFolder::DamageFile(dir)));
    if (!CFileIO::Exists(archive)) {
        CEditorPrompts::Get().Message(CText::Format("Track image File '%s' does not exist", archive.c_str()));
    } else {
        OpenDocumentFile(QString::fromStdString(archive));
        if (!doc->GetViews().isEmpty())
            if (auto* frame = qobject_cast<QMdiSubWindow*>(doc->GetViews().first()->parentWidget())) {
                m_MainFrame->MdiArea()->setActiveSubWindow(frame);
                m_MainFrame->CascadeWindows();
            }
    }
    ObjectTree()->Flush();
    return doc;
}

void CZelkaEditorApp::OpenKeepFile(const QString& qpath)
{
    const std::string path = qpath.toStdString();
    if (!CFileIO::Exists(path))
        return;
    std::unique_ptr<CBfpKeep> keep = CZelkaEditorDoc::ReadKeepFile(path);
    if (!keep)
        return;
    ITreeSink& tree = Tree();
    keep->ListAt(tree, tree.AddTreeEntry(tree.GetRootEntry(),
                                         CText::Format("Zelka Keep File %s", CText::FileName(path).c_str()), 2));
    m_Loose.push_back(std::move(keep));
    ObjectTree()->Flush();
}

void CZelkaEditorApp::OnOpenTrack()
{
    const std::string dir = GetGameDirectory();
    if (dir.empty()) {
        CEditorPrompts::Get().Error("You must set your Zelka Directory first");
        OnEditZelkaLocation();
        return;
    }
    CTrackSelector selector(QString::fromStdString(dir), m_MainFrame);
    selector.m_EnableLoadTextures = true;
    selector.m_RequireTrack = true;
    if (CDialogRunner::Exec(selector) != QDialog::Accepted)
        return;
    OpenTrackSet(dir, selector.m_SelectedTrack.toStdString(), selector.m_LoadTextures > 0);
}

void CZelkaEditorApp::OnOpenCar()
{
    // The game's cars are where the dialog starts.
    CFileDialogs::Place place;
    place.key = "OpenCar";
    place.folder = GameFolder(&CGameFolder::CarFolder);
    place.existing = true;
    QString path = CFileDialogs::Open(m_MainFrame, "Open", QString(), QString(), kOpenFilters, place);
    if (path.isEmpty())
        return;
    OpenCar(path);
}

void CZelkaEditorApp::OnOpenKeepFile()
{
    CFileDialogs::Place place;
    place.key = "OpenKeepFile";
    place.folder = GameFolder(&CGameFolder::TrackDataFolder);
    QString path = CFileDialogs::Open(m_MainFrame, "Open", "*.bfp", "bfp", "Zelka Keep Files (*.bdp) (*.bfp)", place);
    if (path.isEmpty())
        return;
    OpenKeepFile(path);
}

void CZelkaEditorApp::OnEditZelkaLocation()
{
    QFileDialog browser(nullptr, "Select Zelka Location");
    browser.setFileMode(QFileDialog::Directory);
    browser.setOption(QFileDialog::ShowDirsOnly, true);
    if (CDialogRunner::Exec(browser) != QDialog::Accepted) {
        SetZelkaLocation(QString(), true);
        return;
    }
    SetZelkaLocation(browser.selectedFiles().value(0), false);
}

void CZelkaEditorApp::SetZelkaLocation(const QString& dir, bool cancelled)
{
    if (cancelled) {
        CEditorPrompts::Get().Message("Failed to find Zelka directory");
        return;
    }
    if (dir.isEmpty()) {
        CEditorPrompts::Get().Message("Failed to Locate Zelka directory");
        return;
    }
    m_Settings->WriteString("Preferences", "ZelkaLocation", QDir::toNativeSeparators(dir).toStdString());
}

int CZelkaEditorApp::AutosaveSeconds() const
{
    return std::max(0, m_Settings->GetInt("Preferences", "AutosaveSeconds", CAutosave::kDefaultSeconds));
}

void CZelkaEditorApp::SetAutosaveSeconds(int seconds)
{
    seconds = std::max(0, seconds);
    m_Settings->WriteInt("Preferences", "AutosaveSeconds", seconds);
    if (m_Autosave)
        m_Autosave->SetInterval(seconds);
    if (seconds == 0)
        std::cerr << "Autosave is off: unsaved changes are not kept for recovery." << std::endl;
    else
        std::cerr << "Autosave every " << seconds << " seconds." << std::endl;
    if (!m_Autosave)
        std::cerr << "(No autosave in this run: the recovery folder could not be used.)" << std::endl;
}

void CZelkaEditorApp::OnAutosave()
{
    CAutosaveDialog dialog(m_MainFrame);
    dialog.SetSeconds(m_Autosave ? m_Autosave->Interval() : AutosaveSeconds());
    if (CDialogRunner::Exec(dialog) != QDialog::Accepted)
        return;
    SetAutosaveSeconds(dialog.m_Seconds);
}

void CZelkaEditorApp::OnFileOpen()
{
    CFileDialogs::Place place;
    place.key = "Open";
    place.existing = true;
    QString path = CFileDialogs::Open(m_MainFrame, "Open", QString(), QString(), kOpenFilters, place);
    if (!path.isEmpty())
        OpenDocumentFile(path);
}

void CZelkaEditorApp::OnAppAbout() { CAboutDialogs::ShowAbout(m_MainFrame); }
void CZelkaEditorApp::OnCredits() { CAboutDialogs::ShowCredits(m_MainFrame); }

QStringList CZelkaEditorApp::RecentFiles() const
{
    QStringList files;
    for (int i = 1; i <= kRecentFiles; ++i) {
        QString f = m_Settings->Store().value(QString("Recent File List/File%1").arg(i)).toString();
        // Entries of older versions may have '/' on Windows.
        if (!f.isEmpty())
            files << QDir::toNativeSeparators(f);
    }
    return files;
}

void CZelkaEditorApp::AddRecentFile(const QString& given)
{
    const QString path = QDir::toNativeSeparators(given);
    QStringList files = RecentFiles();
    files.removeAll(path);
    files.prepend(path);
    while (files.size() > kRecentFiles)
        files.removeLast();
    for (int i = 1; i <= kRecentFiles; ++i) {
        QString key = QString("Recent File List/File%1").arg(i);
        if (i <= files.size())
            m_Settings->Store().setValue(key, files[i - 1]);
        else
            m_Settings->Store().remove(key);
    }
    if (m_MainFrame)
        m_MainFrame->UpdateRecentFiles();
}

void CZelkaEditorApp::AddCommands()
{
    CCommandTable& table = CommandTable();
    auto withDocument = [this](CCmdUI& ui) { ui.enabled = ActiveDocument() != nullptr; };
    table.Add(ID_FILE_NEW, [this] { NewDocument(); });
    table.Add(ID_FILE_OPEN, [this] { OnFileOpen(); });
    table.Add(
        ID_FILE_SAVE,
        [this] {
            if (CDocument* doc = ActiveDocument())
                SaveDocument(doc, doc->GetPathName());
        },
        withDocument);
    table.Add(
        ID_FILE_SAVE_AS,
        [this] {
            if (CDocument* doc = ActiveDocument())
                SaveDocument(doc, QString());
        },
        withDocument);
    table.Add(
        ID_FILE_CLOSE,
        [this] {
            if (ActiveDocument() && m_MainFrame->ActiveChild())
                m_MainFrame->ActiveChild()->close();
        },
        withDocument);
    table.Add(ID_FILE_PRINT_SETUP, [this] {
        // The choices hold for every later print and preview of the run.
        QPageSetupDialog dialog(&m_MainFrame->Printer(), m_MainFrame);
        CDialogRunner::Exec(dialog);
    });
    table.Add(ID_APP_EXIT, [this] { m_MainFrame->close(); });
    table.Add(
        ID_WINDOW_NEW, [this] { OpenNewWindow(ActiveDocument()); }, withDocument);
    table.Add(ID_APP_ABOUT, [this] { OnAppAbout(); });
    table.Add(ID_CREDITS, [this] { OnCredits(); });
    table.Add(ID_EDIT_ZELKA_LOCATION, [this] { OnEditZelkaLocation(); });
    table.Add(ID_AUTOSAVE, [this] { OnAutosave(); });
    table.Add(
        ID_PROXIMITY_EDITING, [this] { m_ProximityEditing = !m_ProximityEditing; },
        [this](CCmdUI& ui) { ui.SetCheck(m_ProximityEditing); });
    table.Add(ID_OPEN_TRACK, [this] { OnOpenTrack(); });
    table.Add(ID_OPEN_CAR, [this] { OnOpenCar(); });
    table.Add(ID_OPEN_KEEP_FILE, [this] { OnOpenKeepFile(); });
}

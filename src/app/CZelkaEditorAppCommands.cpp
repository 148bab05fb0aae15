/*
 * Registers the application's commands in its command table and carries out the ones that need a
 * dialog: the generic Open, opening a track set, a car or a keep file, and the About and Credits
 * boxes. Each handler asks through a file dialog or selector, returns quietly on cancel or an
 * empty choice, and passes the chosen path to the app's opening methods (OpenDocumentFile,
 * OpenTrackSet, OpenCar, OpenKeepFile). Save, Save As, Close and New Window share one update
 * handler that enables them only while a document is active.
 */
#include "CZelkaEditorApp.h"

#include "CAboutDialogs.h"
#include "CBfpKeep.h"
#include "CChildFrame.h"
#include "CCommandIds.h"
#include "CCoreServices.h"
#include "CEditorPrompts.h"
#include "CDialogRunner.h"
#include "CFileDialogs.h"
#include "CFileIO.h"
#include "CGameFolder.h"
#include "CMainFrame.h"
#include "CObjectTreeModel.h"
#include "CText.h"
#include "CTrackSelector.h"
#include "CZelkaEditorDoc.h"
#include "IPrompts.h"

#include <QPageSetupDialog>

// The application's own commands: opening files, track sets, cars and keep
// files, the settings' dialogs and the About box.

namespace {
// Qt filter string shared by the generic Open and Open Car dialogs: entries are separated by ";;",
// each a label followed by its patterns in parentheses.
const char* const kOpenFilters = "Zelka  Data Files (*.m3d);;Zelka  Data Files (*.bfp);;"
                                 "Zelka  Image Files (*.bfa);;All Files (*)";
} // namespace

// Binds each command id to its handler and, where given, an update handler that sets the menu
// item's state; every lambda captures this, so the table's entries are valid only while the app
// lives.
void CZelkaEditorApp::AddCommands()
{
    CCommandTable& table = CommandTable();
    // Shared update handler: the item is greyed out whenever no document is active.
    auto withDocument = [this](CCmdUI& ui) { ui.enabled = ActiveDocument() != nullptr; };
    table.Add(ID_FILE_NEW, [this] { NewDocument(); });
    table.Add(ID_FILE_OPEN, [this] { OnFileOpen(); });
    table.Add(
        ID_FILE_SAVE,
        [this] {
            // Save writes back to the document's current path; Save As below passes an empty path
            // instead.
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
            // Closes the window, not the document; as ViewClosed says, the document is deleted
            // with its last view.
            if (ActiveDocument() && m_MainFrame->ActiveChild())
                m_MainFrame->ActiveChild()->close();
        },
        withDocument);
    table.Add(ID_FILE_PRINT_SETUP, [this] {
        // The choices hold for every later print and preview of the run.
        QPageSetupDialog dialog(&m_MainFrame->Printer(), m_MainFrame);
        CDialogRunner::Exec(dialog);
    });
    // Exit closes the main frame rather than quitting the application directly.
    table.Add(ID_APP_EXIT, [this] { m_MainFrame->close(); });
    table.Add(
        ID_WINDOW_NEW, [this] { OpenNewWindow(ActiveDocument()); }, withDocument);
    table.Add(ID_APP_ABOUT, [this] { OnAppAbout(); });
    table.Add(ID_CREDITS, [this] { OnCredits(); });
    table.Add(ID_EDIT_ZELKA_LOCATION, [this] { OnEditZelkaLocation(); });
    table.Add(ID_AUTOSAVE, [this] { OnAutosave(); });
    // A plain on/off flag held by the app and shown as a checked menu item; documents read it
    // through IsProximityEditing.
    table.Add(
        ID_PROXIMITY_EDITING, [this] { m_ProximityEditing = !m_ProximityEditing; },
        [this](CCmdUI& ui) { ui.SetCheck(m_ProximityEditing); });
    table.Add(ID_OPEN_TRACK, [this] { OnOpenTrack(); });
    table.Add(ID_OPEN_CAR, [this] { OnOpenCar(); });
    table.Add(ID_OPEN_KEEP_FILE, [this] { OnOpenKeepFile(); });
}

void CZelkaEditorApp::OnFileOpen()
{
    CFileDialogs::Place place;
    place.key = "Open";
    place.existing = true;
    // Until a file was opened, the dialog starts among the game's tracks
    // (not in the program's own folder).
    place.fallback = GameFolder(&CGameFolder::TracksFolder);
    QString path = CFileDialogs::Open(m_MainFrame, "Open", QString(), QString(), kOpenFilters, place);
    // A cancelled dialog gives an empty path and does nothing; any other file goes through
    // OpenDocumentFile, which picks the document type by extension.
    if (!path.isEmpty())
        OpenDocumentFile(path);
}

void CZelkaEditorApp::OnOpenTrack()
{
    const std::string dir = GetGameDirectory();
    // Without a game directory there are no tracks to list: an error is shown and the folder
    // browser opened, but no track is opened afterwards even if a folder is picked, so the user
    // runs the command again.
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
    // Any m_LoadTextures above zero asks for textures; zero or less does not.
    OpenTrackSet(dir, selector.m_SelectedTrack.toStdString(), selector.m_LoadTextures > 0);
}

void CZelkaEditorApp::OnOpenCar()
{
    // The game's cars are where the dialog starts.
    CFileDialogs::Place place;
    // Its own key keeps this dialog's place apart from the generic Open's; with no game directory
    // GameFolder gives an empty folder.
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
    // Starts in the track data folder, or with an empty folder when no game directory is known.
    place.folder = GameFolder(&CGameFolder::TrackDataFolder);
    QString path = CFileDialogs::Open(m_MainFrame, "Open", "*.bfp", "bfp", "Zelka Keep Files (*.bdp) (*.bfp)", place);
    if (path.isEmpty())
        return;
    OpenKeepFile(path);
}

void CZelkaEditorApp::OpenKeepFile(const QString& qpath)
{
    const std::string path = qpath.toStdString();
    // A missing file, or one ReadKeepFile cannot read, is dropped without a message.
    if (!CFileIO::Exists(path))
        return;
    std::unique_ptr<CBfpKeep> keep = CZelkaEditorDoc::ReadKeepFile(path);
    if (!keep)
        return;
    ITreeSink& tree = Tree();
    // The keep file gets its own entry under the tree's root, named after the file, and lists its
    // contents beneath it.
    keep->ListAt(tree, tree.AddTreeEntry(tree.GetRootEntry(),
                                         CText::Format("Zelka Keep File %s", CText::FileName(path).c_str()), 2));
    // No document owns the keep data, so the app holds it in m_Loose until exit; the tree entries
    // just added refer to it and must not outlive it.
    m_Loose.push_back(std::move(keep));
    ObjectTree()->Flush();
}

void CZelkaEditorApp::OnAppAbout() { CAboutDialogs::ShowAbout(m_MainFrame); }
void CZelkaEditorApp::OnCredits() { CAboutDialogs::ShowCredits(m_MainFrame); }

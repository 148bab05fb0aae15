#pragma once

#include "CCmdUI.h"
#include "CRecoveryFolder.h"
#include "IFrameHost.h"
#include "ITreeSink.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CAutosave;
class CDisplayItem;
class CDocument;
class CMainFrame;
class CObjectTreeModel;
class CQtPrompts;
class CQtSettings;
class CZelkaEditorDoc;
class ITreeSink;

// The application: settings, game directory, documents and the commands
// that open files and track sets.
class CZelkaEditorApp : public QObject, public CCommandTarget, public IFrameHost {
    Q_OBJECT
public:
    CZelkaEditorApp();
    ~CZelkaEditorApp() override;

    // Start-up: main frame, settings, the proximity editing line; false
    // when the main frame cannot be made.
    bool InitInstance(bool show = true);
    // Writes the settings kept until exit and closes every document.
    int ExitInstance();

    CMainFrame* MainFrame() const { return m_MainFrame; }
    CObjectTreeModel* ObjectTree() const;
    ITreeSink& Tree() const;
    CQtSettings& Settings() const { return *m_Settings; }

    // The game directory: the user's "ZelkaLocation", else the game's own
    // machine-wide value cut at its last folder separator.
    std::string GetGameDirectory() const;
    static QString CutAtLastSeparator(const QString& value);
    // A folder of the game directory as where names it (one of
    // CGameFolder's), mapped to this system; empty when no game directory
    // is known.
    QString GameFolder(std::string (*where)(const std::string& dir)) const;
    // --game-dir: used for this run instead of the stored value.
    void SetGameDirectoryOverride(const QString& dir) { m_GameDirOverride = dir; }
    bool IsProximityEditing() const override { return m_ProximityEditing; }
    void SetProximityEditing(bool on) { m_ProximityEditing = on; }

    // Opens a file as the document its extension calls for; an already
    // open file activates its window. Null when it cannot be opened. A
    // binary glTF is not opened: its import is offered instead.
    // models: the caller knows the file holds models (a track's or a car's
    // model file), whatever its name says.
    CDocument* OpenDocumentFile(const QString& path, bool models = false) override;
    // The track a glTF given to OpenDocumentFile would go into: the active
    // track document, else the only one open; null when none is.
    CZelkaEditorDoc* TrackToImportInto() const;
    // File New: an empty archive document.
    CDocument* NewDocument();
    // Saves doc to path; false (and the document stays modified) on failure.
    bool SaveDocument(CDocument* doc, const QString& path) override;
    // "Save changes to ...?" when doc is modified: Save saves it, Discard
    // lets it go; false when the close is off (Cancel, or the save failed).
    bool AskToSave(CDocument* doc) override;
    // Closes every window of doc and deletes it.
    void CloseDocument(CDocument* doc) override;
    // Called by a child frame when its view goes; deletes the document
    // with its last view.
    void ViewClosed(CDocument* doc, QWidget* view) override;
    CDocument* FindOpenDocument(const QString& path) const override;
    void CascadeBehind(CDocument* doc) override;
    const std::vector<std::unique_ptr<CDocument>>& Documents() const { return m_Documents; }
    // Makes the view of a newly opened document; tests that run without
    // OpenGL give plain widgets for track documents. Null restores the
    // default.
    using ViewFactory = std::function<QWidget*(CDocument*)>;
    void SetViewFactory(ViewFactory factory) { m_ViewFactory = std::move(factory); }
    CDocument* ActiveDocument() const;
    // The document whose file the tree entry belongs to; null for entries
    // of no document (keep files opened alone).
    CDocument* DocumentOfEntry(TreeEntry entry) const;

    // Opens a track set of the game directory dir (CGameFileOpener).
    void OpenTrackSet(const std::string& dir, const std::string& name, bool loadTextures);
    // "Open Car..." once the file is chosen.
    CZelkaEditorDoc* OpenCar(const QString& path);
    // "Open Keep File" once the file is chosen.
    void OpenKeepFile(const QString& path);
    // Opens another plan view of doc in a window of its own.
    void Open2DView(CZelkaEditorDoc* doc) override;

    // IEditorShell, for the documents
    QWidget* DialogParent() const override;
    std::string GameDirectory() const override { return GetGameDirectory(); }
    void AskForGameDirectory() override { OnEditZelkaLocation(); }
    std::vector<CDocument*> OpenDocuments() const override;
    void ShowStatus(const QString& text) override;
    void ShowProgress(const QString& text, int done, int total) override;
    QPrinter* Printer() override;
    CRecoveryFolder* Recovery() override { return m_Recovery.get(); }
    std::string ReadPathFor(const std::string& path) const override;
    // IFrameHost, for the windows
    QSettings* SettingsStore() const override;
    CCommandTarget* AppCommands() override { return this; }
    CAutosave* Autosave() const { return m_Autosave.get(); }

    // At start: says which saves of track sets were cut short, and offers
    // the unsaved work of editors that were killed ("Recover Unsaved
    // Work"). Returns the number of documents recovered.
    int OfferRecovery();
    // Opens the recovered documents with their autosaved data, marked
    // modified; their recovery data then goes. Returns how many opened.
    int RecoverDocuments(const std::vector<CRecoveryFolder::Document>& docs);
    // Window > New Window: one more view of doc in a window of its own.
    QWidget* OpenNewWindow(CDocument* doc);

    void OnOpenTrack();
    void OnOpenCar();
    void OnOpenKeepFile();
    void OnEditZelkaLocation();
    // Edit > "Autosave...": the interval in seconds (0 = off), stored as
    // "Preferences"/"AutosaveSeconds" and in force at once.
    void OnAutosave();
    int AutosaveSeconds() const;
    void SetAutosaveSeconds(int seconds);
    // Stores dir as "ZelkaLocation"; an empty dir is the cancelled browser.
    void SetZelkaLocation(const QString& dir, bool cancelled);
    void OnFileOpen();
    void OnAppAbout();
    void OnCredits();

    QStringList RecentFiles() const override;
    void AddRecentFile(const QString& path);

private:
    void AddCommands();
    void AddDocument(std::unique_ptr<CDocument> doc);
    // A new document's place in the program: its shell and its tree.
    void Adopt(CDocument& doc);

    CMainFrame* m_MainFrame = nullptr;
    std::unique_ptr<CQtSettings> m_Settings;
    std::unique_ptr<CQtPrompts> m_Prompts;
    // Before the documents: they take their recovery data along when they
    // go.
    std::unique_ptr<CRecoveryFolder> m_Recovery;
    std::unique_ptr<CAutosave> m_Autosave;
    // While a recovery opens documents: the copies read for their files.
    std::map<std::string, std::string> m_ReadFrom;
    std::vector<std::unique_ptr<CDocument>> m_Documents;
    // Objects shown in the tree that no document owns (keep files opened
    // alone); they live until the program ends, and their entries with
    // them.
    std::vector<std::unique_ptr<CDisplayItem>> m_Loose;
    bool m_ProximityEditing = false;
    QString m_GameDirOverride;
    ViewFactory m_ViewFactory;
};

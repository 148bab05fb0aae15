#pragma once

#include "CCmdUI.h"
#include "CCommandStack.h"
#include "IEditorShell.h"
#include "ITreeSink.h"

#include <QDir>
#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class CFileItem;
class QWidget;

// Base of the editor's documents: a file's data with its views.
class CDocument : public QObject, public CCommandTarget {
    Q_OBJECT
public:
    // Which kind of window the document opens in (the document templates).
    enum Kind { TrackModel = 1, Track2D = 2, TrackBigFile = 3, ImageArchive = 4 };

    explicit CDocument(int kind);
    // Every entry the document put under the tree's root goes with it.
    ~CDocument() override;

    // What the document needs of the program around it.
    void SetShell(IEditorShell* shell) { m_Shell = shell; }
    IEditorShell& Shell() const { return m_Shell ? *m_Shell : IEditorShell::None(); }
    // The object tree the document lists its files in.
    void SetTree(ITreeSink* tree) { m_Tree = tree; }
    ITreeSink* Tree() const { return m_Tree; }
    // Adds an entry under the tree's root that belongs to this document:
    // it is removed when the document goes. 0 when there is no tree.
    TreeEntry AddFileEntry(const std::string& text, int image = 2);
    // Lists file as one of this document's entries under the tree's root:
    // the entry stands for the file and holds its branch. 0 without a tree.
    TreeEntry ListFile(CFileItem& file, const std::string& text);
    // Makes an entry under the tree's root (made by a file's own FillTree)
    // one of the document's.
    void AdoptFileEntry(TreeEntry entry)
    {
        if (entry)
            m_FileEntries.push_back(entry);
    }
    // Removes one of the document's entries now.
    void RemoveFileEntry(TreeEntry entry);
    // Whether entry (an entry right under the tree's root) is one of the
    // document's.
    bool OwnsFileEntry(TreeEntry entry) const;

    int GetKind() const { return m_Kind; }
    bool IsTrackDocument() const { return m_Kind != ImageArchive; }

    const QString& GetPathName() const { return m_PathName; }
    // Kept and shown in the system's form (backslashes on Windows): the
    // title, the recent files, the output window and the recovery data
    // show it as the user's file manager does.
    void SetPathName(const QString& path) { m_PathName = QDir::toNativeSeparators(path); }
    // The file name without folder, or "Untitled".
    QString GetTitle() const;

    // True while the data differs from the last save: a change made through
    // the history, or one marked by hand.
    bool IsModified() const { return m_Modified || m_Commands.IsModified(); }
    void SetModifiedFlag(bool modified = true);
    // The title with the marker of unsaved changes: "Track.bfp*".
    QString GetTitleWithMarker() const;

    virtual bool OnNewDocument() { return true; }
    virtual bool OnOpenDocument(const QString& path) = 0;
    // Writes the document; false when it could not (the reason has been
    // shown); the document then stays modified.
    virtual bool OnSaveDocument(const QString& path) = 0;
    // Whether saving to path writes all of the document's data; when not,
    // the document stays modified after the save.
    virtual bool SavesAllData(const QString&) const { return true; }
    // The document was saved under a new name (its path is the new one
    // now): what shows its old name shows the new one.
    virtual void Renamed(const QString& /*oldPath*/) {}

    // Every file the document would save, with the bytes it would write
    // now (for the recovery folder: nothing is written here).
    struct FileData {
        std::string role; // "track", "keep", "archive"
        std::string path; // the file it stands for
        std::vector<std::uint8_t> bytes;
    };
    virtual std::vector<FileData> FilesToSave() { return {}; }
    // How the document is opened again: "set" (with its game folder,
    // track name and whether its textures were loaded), "car" or "file".
    virtual std::string OpenedAs() const { return "file"; }
    // For "set": the game folder, the track's name and the textures flag.
    virtual void DescribeOpening(std::string& /*dir*/, std::string& /*name*/, bool& /*textures*/) const {}

    void AddView(QWidget* view) { m_Views.append(view); }
    void RemoveView(QWidget* view) { m_Views.removeAll(view); }
    const QList<QWidget*>& GetViews() const { return m_Views; }
    // Repaints every view of the document.
    virtual void UpdateAllViews();

    // The document's undo history: every change of its data goes through it.
    CCommandStack& Commands() { return m_Commands; }

signals:
    // IsModified has changed: the window titles show it.
    void ModifiedChanged();

private:
    int m_Kind;
    ITreeSink* m_Tree = nullptr;
    IEditorShell* m_Shell = nullptr;
    std::vector<TreeEntry> m_FileEntries;
    QString m_PathName;
    bool m_Modified = false;
    QList<QWidget*> m_Views;
    CCommandStack m_Commands;
};

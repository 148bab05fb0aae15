/*
 * Opens an image archive into the application's tree, saves it back, and moves its pixels out to
 * and in from PPM files chosen in file dialogs. The archive object is made in the constructor and
 * lives as long as the document, so every method can use it directly. OnCommand handles exactly
 * the two PPM commands and OnUpdateCommand claims the same two ids. A PPM import repaints the
 * views of this document and of every open document, because other documents may draw with the
 * same images.
 */
#include "CBfaImageDocument.h"

#include "CBfa.h"
#include "CCommandIds.h"
#include "CText.h"
#include "CZelkaEditorApp.h"
#include "CMainFrame.h"

#include <QFileDialog>

// The archive is created here, so m_Archive is never null in the methods below.
CBfaImageDocument::CBfaImageDocument() : CDocument(ImageArchive), m_Archive(std::make_unique<CBfa>()) {}

CBfaImageDocument::~CBfaImageDocument() = default;

bool CBfaImageDocument::OnOpenDocument(const QString& qpath)
{
    const std::string path = qpath.toStdString();
    // A failed open returns before anything is added to the tree, so it leaves no entry behind.
    if (!m_Archive->Open(path))
        return false;
    ITreeSink& tree = CZelkaEditorApp::Instance()->Tree();
    TreeEntry root = tree.GetRootEntry();
    TreeEntry e = tree.AddTreeEntry(root, CText::Format("Zelka File %s", path.c_str()), 2);
    // The archive learns its entry and the entry points back to the archive before FillTree adds
    // the archive's children under that entry.
    m_Archive->SetTreeEntry(&tree, e);
    tree.SetEntryData(e, m_Archive.get());
    m_Archive->FillTree(e, tree);
    return true;
}

bool CBfaImageDocument::OnSaveDocument(const QString& path) { return m_Archive->Save(path.toStdString()); }

bool CBfaImageDocument::ExportPPM(const QString& chosen) { return m_Archive->ExportPPM(chosen.toStdString()); }

bool CBfaImageDocument::ImportPPM(const QString& chosen)
{
    bool done = m_Archive->ImportPPM(chosen.toStdString());
    // The views are repainted whether or not the import succeeded.
    UpdateAllViews();
    // Track documents drawing with the same images see the new pixels
    // through the images' revision.
    if (CZelkaEditorApp* app = CZelkaEditorApp::Instance())
        for (const auto& doc : app->Documents())
            doc->UpdateAllViews();
    return done;
}

bool CBfaImageDocument::OnCommand(int id)
{
    // Without an application instance the dialogs open with no parent window.
    QWidget* parent = CZelkaEditorApp::Instance() ? CZelkaEditorApp::Instance()->MainFrame() : nullptr;
    if (id == ID_EXPORT_PPM) {
        QString chosen = QFileDialog::getSaveFileName(parent, "Export PPM", "*.ppm", "Portable Pixmap (*.ppm)");
        if (!chosen.isEmpty())
            ExportPPM(chosen);
        // The command counts as handled even when the dialog was cancelled; ExportPPM's result is
        // not passed on.
        return true;
    }
    if (id == ID_IMPORT_PPM) {
        QString chosen = QFileDialog::getOpenFileName(parent, "Import PPM", "*.ppm", "Portable Pixmap (*.ppm)");
        if (!chosen.isEmpty())
            ImportPPM(chosen);
        return true;
    }
    return false;
}

// Only the two PPM ids are claimed; the CCmdUI is left as it is.
bool CBfaImageDocument::OnUpdateCommand(int id, CCmdUI&) { return id == ID_EXPORT_PPM || id == ID_IMPORT_PPM; }

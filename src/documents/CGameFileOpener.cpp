/*
 * Opens game files in the shell as one CZelkaEditorDoc and fills its tree with entries for the
 * files that belong together. OpenTrackSet maps each game path through CPathResolver, closes an
 * open copy of the track once the user has answered the save question, opens the track file, and
 * records the set's folder, name and texture choice on the document. It then loads the keep and
 * free files and, when asked, the track's image archive. OpenCar opens the chosen file, marks the
 * document as a car, and attaches the cars' archive and damage file. Both functions flush the tree
 * last.
 */
#include "CGameFileOpener.h"

#include "CBfa.h"
#include "CBfp.h"
#include "CBusyCursor.h"
#include "CCoreServices.h"
#include "CEditorPrompts.h"
#include "CFileIO.h"
#include "CGameFolder.h"
#include "CPathResolver.h"
#include "CText.h"
#include "CZelkaEditorDoc.h"
#include "IEditorShell.h"
#include "IPrompts.h"
#include "ITreeSink.h"

#include <memory>

void CGameFileOpener::OpenTrackSet(IEditorShell& shell, const std::string& dir, const std::string& name,
                                   bool loadTextures)
{
    // Lives until the function returns, so it spans every read below.
    CBusyCursor busy;
    const std::string trackText = CGameFolder::TrackFile(dir, name);
    // The same mapped path is used to find an open copy and to open the file, so the two calls
    // name the same document.
    const QString trackPath = QString::fromStdString(CPathResolver::Map(trackText));
    // A track that is open already is read again from the game's files:
    // unsaved changes are the user's to keep or drop first.
    if (CDocument* open = shell.FindOpenDocument(trackPath)) {
        // If the user cancels the save question, the set is not opened and nothing below runs.
        if (!shell.AskToSave(open))
            return;
        shell.CloseDocument(open);
    }
    CDocument* opened = shell.OpenDocumentFile(trackPath, true);
    auto* doc = dynamic_cast<CZelkaEditorDoc*>(opened);
    // If the file opened as another kind of document, or the document has no tree, the call ends
    // before any set field is written.
    if (!doc || !doc->Tree())
        return;
    ITreeSink& tree = *doc->Tree();
    doc->m_SetDir = dir;
    doc->m_SetName = name;
    doc->m_SetTextures = loadTextures;
    // This is the set's root entry, kept on the document; the six file entries below are added
    // under it.
    TreeEntry entry = doc->AddFileEntry(CText::Format("Zelka Track %s", name.c_str()));
    doc->m_TreeEntry = entry;
    // The two horizon archives use the lower-cased name, while the other four keep the name as
    // given: for example, "Alpine" gives "alpinehor.bfa" but "Alpine.bfa".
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
        // A missing archive is reported in a message box, and the set stays open without textures.
        if (!CFileIO::Exists(archive)) {
            CEditorPrompts::Get().Message(CText::Format("Track image File '%s' does not exist", archive.c_str()));
        } else {
            // The track's models are drawn with the archive's images too.
            auto textures = std::make_unique<CBfa>();
            // If the load fails, no textures are added, but the archive is still opened as its own
            // document below.
            if (textures->Load(shell.ReadPathFor(archive)))
                doc->AddTextureArchive(std::move(textures));
            CDocument* images = shell.OpenDocumentFile(QString::fromStdString(archive), false);
            // The track stays the window in front, with the archive's title
            // bar showing above it.
            if (images)
                shell.CascadeBehind(doc);
        }
    }
    // Flushed once, after every entry above has been added.
    tree.Flush();
}

CZelkaEditorDoc* CGameFileOpener::OpenCar(IEditorShell& shell, const QString& path)
{
    // Unlike a track set, no open copy of the file is closed first.
    auto* doc = dynamic_cast<CZelkaEditorDoc*>(shell.OpenDocumentFile(path, true));
    if (!doc)
        return nullptr;
    doc->m_CarMode = 1;
    const std::string dir = shell.GameDirectory();
    const std::string archive = CPathResolver::Map(CGameFolder::CarArchive(dir));
    auto textures = std::make_unique<CBfa>();
    // The archive is attached whatever Load returns; the check for whether it exists comes after
    // and only decides the message and the second window.
    textures->Load(archive);
    doc->AddTextureArchive(std::move(textures));
    doc->UpdateAllViews();
    doc->LoadDamageFile(CPathResolver::Map(CGameFolder::DamageFile(dir)));
    // A missing archive gets the same message text as a track's image archive, and no archive
    // window is opened.
    if (!CFileIO::Exists(archive)) {
        CEditorPrompts::Get().Message(CText::Format("Track image File '%s' does not exist", archive.c_str()));
    } else {
        shell.OpenDocumentFile(QString::fromStdString(archive), false);
        shell.CascadeBehind(doc);
    }
    // Here the tree is optional, whereas OpenTrackSet stops without one.
    if (ITreeSink* tree = doc->Tree())
        tree->Flush();
    return doc;
}

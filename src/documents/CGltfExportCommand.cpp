/*
 * Exports a track document to a binary glTF file chosen in a save dialog. Run builds a CGltfExport
 * from the track, the texture archives and the keep file (only when the keep is present and not
 * empty), and names the scene after the document's file. It also gives the exporter digests of the
 * serialized track and keep, so that an import can match the file to its track. The result or the
 * error goes to the output window.
 */
#include "CGltfExportCommand.h"

#include "CBfp.h"
#include "CBfpKeep.h"
#include "CCoreServices.h"
#include "CEditorPrompts.h"
#include "CFileDialogs.h"
#include "CGltfExport.h"
#include "CGltfIdentity.h"
#include "CText.h"
#include "CZelkaEditorDoc.h"
#include "IEditorShell.h"
#include "IPrompts.h"

#include <QDir>
#include <QFileInfo>

#include <ostream>

QString CGltfExportCommand::ProposedPath(const CZelkaEditorDoc& doc)
{
    // An unsaved document has no path and gets "track.glb" in the current folder; a saved one
    // keeps its own name, so "C:/t/alpine.bfp" proposes "C:/t/alpine.glb".
    if (doc.GetPathName().isEmpty())
        return QDir::current().filePath("track.glb");
    const QFileInfo file(doc.GetPathName());
    return file.absoluteDir().filePath(file.completeBaseName() + ".glb");
}

void CGltfExportCommand::Run(CZelkaEditorDoc& doc)
{
    if (!doc.m_Track)
        return;
    const QString path =
        CFileDialogs::Save(doc.Shell().DialogParent(), "Export glTF", ProposedPath(doc), "glb", "glTF Binary (*.glb)");
    if (path.isEmpty())
        return;
    // An empty keep counts as no keep: none of its data is exported, its source stays empty, and
    // the summary line leaves out "and the keep data".
    const CBfpKeep* keep = doc.m_Keep && !doc.m_Keep->IsEmpty() ? doc.m_Keep.get() : nullptr;
    CGltfExport exporter(*doc.m_Track, &doc.m_Textures, keep);
    const QString scene = QFileInfo(doc.GetPathName()).completeBaseName();
    if (!scene.isEmpty())
        exporter.SetSceneName(scene.toStdString());
    // The digests of the files as a save would write them now, for the
    // import to know its track.
    CGltfExport::Source keepSource;
    // Without a keep, keepSource stays default-constructed.
    if (keep)
        keepSource = {CText::FileName(doc.KeepPath()), CGltfIdentity::Digest(doc.m_Keep->Serialize())};
    exporter.SetSources(
        {CText::FileName(doc.GetPathName().toStdString()), CGltfIdentity::Digest(doc.m_Track->Serialize())},
        keepSource);

    std::string error;
    CGltfExport::Summary summary;
    std::ostream& out = CCoreServices::Out();
    // A failed write is reported twice, once in the output window and once in a message box.
    if (!exporter.Write(path.toStdString(), &error, &summary)) {
        out << error << std::endl;
        CEditorPrompts::Get().Message(error);
        return;
    }
    out << "Exported " << summary.triangles << " triangles of " << summary.placements << " placed objects, "
        << summary.images << " textures" << (keep ? " and the keep data" : "") << " as glTF to " << path.toStdString()
        << std::endl;
    // Missing textures are listed only when the document holds at least one texture archive.
    if (doc.m_Textures.GetCount() > 0 && !summary.missingTextures.empty()) {
        out << "Textures not in the archives, drawn in their colours:";
        for (const std::string& name : summary.missingTextures)
            out << " " << CGltfExport::NameText(name);
        out << std::endl;
    }
}

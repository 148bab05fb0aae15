/*
 * Picks the document class for a path. An archive by file kind gets an image document. Other files
 * get a track document: TrackBigFile when the suffix is "bfp" in any case, TrackModel otherwise.
 * Only track documents have the track commands added.
 */
#include "CDocumentFactory.h"

#include "CBfaImageDocument.h"
#include "CFileKind.h"
#include "CTrackDocCommands.h"
#include "CZelkaEditorDoc.h"

#include <QFileInfo>

std::unique_ptr<CDocument> CDocumentFactory::ForFile(const QString& path)
{
    std::unique_ptr<CDocument> doc;
    if (CFileKind::FromPath(path.toStdString()) == CFileKind::Archive)
        doc = std::make_unique<CBfaImageDocument>();
    else if (QFileInfo(path).suffix().toLower() == "bfp")
        doc = std::make_unique<CZelkaEditorDoc>(CDocument::TrackBigFile);
    else
        doc = std::make_unique<CZelkaEditorDoc>(CDocument::TrackModel);
    if (auto* track = dynamic_cast<CZelkaEditorDoc*>(doc.get()))
        CTrackDocCommands::AddTo(*track);
    return doc;
}

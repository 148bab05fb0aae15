#pragma once

#include <QString>

#include <memory>

class CDocument;

// Makes the document a file opens as: an image archive, a track big file
// (".bfp") or a model file; a track document comes with its commands
// (CTrackDocCommands).
class CDocumentFactory {
public:
    static std::unique_ptr<CDocument> ForFile(const QString& path);
};

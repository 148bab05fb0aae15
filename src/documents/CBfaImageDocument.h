#pragma once

#include "CDocument.h"

#include <memory>

class CBfa;

// A texture archive opened as a document of its own, shown image by image
// in its view and listed in the object tree as "Zelka File %s".
class CBfaImageDocument : public CDocument {
    Q_OBJECT
public:
    CBfaImageDocument();
    ~CBfaImageDocument() override;

    bool OnOpenDocument(const QString& path) override;
    // Writes the archive; false when it could not be written.
    bool OnSaveDocument(const QString& path) override;
    std::vector<FileData> FilesToSave() override;
    // The archive's tree entry names the file it was saved as.
    void Renamed(const QString& oldPath) override;

    // "Export PPM" and "Import PPM" once a file name is chosen.
    bool ExportPPM(const QString& chosen);
    bool ImportPPM(const QString& chosen);

    CBfa& Archive() { return *m_Archive; }

    // Repaints the views after the pictures changed, and hands the new
    // pictures to the track documents that draw with a copy of the archive.
    void ImagesChanged();
    // Whether two archives hold images of the same names and sizes.
    static bool SameImages(const CBfa& a, const CBfa& b);
    // Copies the palettes and pixels that differ; true when any did.
    static bool CopyImages(const CBfa& from, CBfa& to);

private:
    // The folder of the archive's file; empty for a new archive.
    QString OwnFolder() const;
    void AddCommands();
    std::unique_ptr<CBfa> m_Archive;
};

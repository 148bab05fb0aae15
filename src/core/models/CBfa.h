#pragma once

#include "CFileItem.h"
#include "CVector.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CBfaImage;
class CReport;

// A texture archive: a directory of named palettised images. Read whole
// into memory, written back byte for byte, and exchanged image by image
// with other programs as binary PPM files.
class CBfa : public CFileItem {
public:
    CBfa();
    ~CBfa() override;

    // Reads the archive; on failure reports "Failed to Open BFA file" and
    // returns false.
    bool Open(const std::string& path, CReport* report = nullptr);
    // Reads the archive without showing anything; false with the reason in
    // error when the file cannot be read. IsComplete() tells whether the
    // data ended early.
    bool Load(const std::string& path, std::string* error = nullptr);
    // For a short read-only use of an archive (a summary, a copy): Load then
    // leaves the images' palette indexes in the mapped file, which stays
    // mapped while an image refers to it; an index that is to change is
    // copied first. The editor keeps the default, a copy, so that another
    // program rewriting the file cannot take the pixels from an open
    // archive.
    void SetReadInPlace(bool inPlace) { m_ReadInPlace = inPlace; }
    // Reads an archive held in memory. False when the data ends early: the
    // archive then holds the images (and rows) that were there whole, and
    // writing it gives a file that reads back the same.
    bool LoadFromBuffer(const std::vector<std::uint8_t>& data);
    bool LoadFromBuffer(const std::uint8_t* data, std::size_t size);
    // Writes the archive safely; on failure reports "Failed to Open BFA
    // file" and the reason, leaves the old file as it was and returns false.
    bool Save(const std::string& path, std::string* error = nullptr, CReport* report = nullptr);
    // The file's bytes; writes a "Writing files " line per image to the
    // output window.
    std::vector<std::uint8_t> Serialize() const;

    // "Image[%d] %s (%d %d) %d %d %d %d %d" per image under parent.
    void FillTree(TreeEntry parent, ITreeSink& tree) override;
    void ExpandSubTree(ITreeSink&, TreeEntry) override {}

    // Writes every image as base_i.ppm into the folder of chosenPath (base:
    // its file name up to the first full stop). An image whose file cannot
    // be written is skipped; false when any was.
    // progress, when given, hears (images written, image count) after
    // each image.
    // skipped, when given, receives a line for each image skipped.
    bool ExportPPM(const std::string& chosenPath, const std::function<void(int, int)>& progress = {},
                   std::vector<std::string>* skipped = nullptr);
    // What a PPM import offers for the name chosen in a file dialog: the
    // name it reads from (ExportChoice), the file each image would be read
    // from (the lines of the "Import Selector") and the line offered first
    // (-1: none). The caller asks which image to replace and whether to
    // rebuild its palette (PaletteQuestion), then imports.
    struct ImportChoice {
        std::string path;
        std::vector<std::string> names;
        int initial = -1;
    };
    ImportChoice ChooseImport(const std::string& chosenPath) const;
    static const char* PaletteQuestion() { return "Do want to override the color palette"; }
    // The import itself, for image index from base_index.ppm in the folder
    // of chosenPath. A file that is missing or does not fit the image leaves
    // the image unchanged, and the reason is reported.
    bool ImportPPMImage(const std::string& chosenPath, int index, bool resetPalette, CReport* report = nullptr);

    // The part of a file name (without folder) before its first full stop.
    static std::string PPMBase(const std::string& chosenPath);
    // base + "_" + index + ".ppm"
    static std::string PPMName(const std::string& base, int index);
    // Path of image index's PPM file for the name chosen in a file dialog.
    static std::string PPMPath(const std::string& chosenPath, int index);
    // When chosenPath is one of an export's files (BASE_i.ppm, with the file
    // of every image of this archive beside it), the name that export was
    // made with (BASE.ppm in that folder) and i in index; otherwise
    // chosenPath and -1.
    std::string ExportChoice(const std::string& chosenPath, int& index) const;

    bool IsComplete() const { return m_Complete; }
    int GetImageCount() const { return m_Images.GetCount(); }
    CBfaImage* GetImage(int i) const;
    // First image whose name equals name, ignoring case; null when none.
    CBfaImage* FindImage(const std::string& name) const;

    // 24 bytes per image: the name, NUL-terminated, and bytes kept as read.
    std::vector<std::uint8_t> m_Directory;
    std::uint32_t m_HeaderWord = 0;
    int m_ImageCount = 0;
    CVector m_Images{-1};
    bool m_Complete = true;

    enum { kDirectoryEntrySize = 24 };

private:
    bool Read(const std::uint8_t* data, std::size_t size, const std::shared_ptr<const std::uint8_t>& source);

    bool m_ReadInPlace = false;
};

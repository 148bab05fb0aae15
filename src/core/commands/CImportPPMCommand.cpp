/*
 * Snapshots the target image's palette and pixels, lets the archive import the PPM, then snapshots
 * the image again. Only an image whose bytes differ is kept as a change. Undo and Redo write the
 * before or after snapshot back through Put.
 */
#include "CImportPPMCommand.h"

#include "CBfa.h"
#include "CBfaImage.h"

CImportPPMCommand::CImportPPMCommand(CBfa* archive, std::string chosenPath, int index, bool resetPalette,
                                     CReport* report)
    : CCommand("Import PPM"), m_Archive(archive), m_Path(std::move(chosenPath)), m_Index(index),
      m_ResetPalette(resetPalette), m_Report(report)
{
}

CImportPPMCommand::State CImportPPMCommand::Take(const CBfaImage& image)
{
    State s;
    // Flattens each palette entry into five bytes in field order, so two states compare with plain
    // vector equality.
    s.palette.reserve(image.m_Palette.size() * 5);
    for (const CBfaImage::PaletteEntry& e : image.m_Palette) {
        s.palette.push_back(e.red);
        s.palette.push_back(e.green);
        s.palette.push_back(e.blue);
        s.palette.push_back(e.fourth);
        s.palette.push_back(e.used);
    }
    s.pixels = image.CopyPixels();
    return s;
}

void CImportPPMCommand::Put(CBfaImage& image, const State& s)
{
    // The entry count comes from the snapshot: 15 stored bytes give back 3 entries.
    image.m_Palette.resize(s.palette.size() / 5);
    for (std::size_t i = 0; i < image.m_Palette.size(); ++i) {
        CBfaImage::PaletteEntry& e = image.m_Palette[i];
        e.red = s.palette[i * 5];
        e.green = s.palette[i * 5 + 1];
        e.blue = s.palette[i * 5 + 2];
        e.fourth = s.palette[i * 5 + 3];
        e.used = s.palette[i * 5 + 4];
    }
    image.Pixels() = s.pixels;
    // Called only after both the palette and the pixels are back in place.
    image.BuildRGBA();
}

bool CImportPPMCommand::Do()
{
    if (!m_Archive)
        return false;
    // The image the import may change.
    const bool known = m_Index >= 0 && m_Index < m_Archive->GetImageCount();
    std::vector<Change> candidates;
    // With an index outside the archive no image is snapshotted, and m_Changes ends up empty.
    if (CBfaImage* image = known ? m_Archive->GetImage(m_Index) : nullptr)
        candidates.push_back(Change{image, Take(*image), State()});
    // A failed import returns before m_Changes is touched.
    if (!m_Archive->ImportPPMImage(m_Path, m_Index, m_ResetPalette, m_Report))
        return false;
    m_Changes.clear();
    for (Change& c : candidates) {
        c.after = Take(*c.image);
        // An import that writes back identical bytes leaves no change, so Do returns false.
        if (c.after.palette != c.before.palette || c.after.pixels != c.before.pixels)
            m_Changes.push_back(std::move(c));
    }
    return !m_Changes.empty();
}

void CImportPPMCommand::Undo()
{
    for (Change& c : m_Changes)
        Put(*c.image, c.before);
}

void CImportPPMCommand::Redo()
{
    for (Change& c : m_Changes)
        Put(*c.image, c.after);
}

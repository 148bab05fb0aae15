#pragma once

#include "CCommand.h"

#include <cstdint>
#include <string>
#include <vector>

class CBfa;
class CBfaImage;
class CReport;

// "Import PPM": a picture read from a PPM file into an image of a texture
// archive, its palette rebuilt or not. Undo puts back the image's palette and
// pixels as they were; Redo the imported ones.
class CImportPPMCommand : public CCommand {
public:
    // Imports into image index as CBfa::ImportPPMImage does; what the
    // import reports goes to report (when given), which must outlive Do.
    CImportPPMCommand(CBfa* archive, std::string chosenPath, int index, bool resetPalette, CReport* report = nullptr);

    // False when nothing was imported (a reported failure) or the import
    // left the image as it was.
    bool Do() override;
    void Undo() override;
    void Redo() override;

private:
    struct State {
        std::vector<std::uint8_t> palette; // 5 bytes per entry
        std::vector<std::uint8_t> pixels;
    };
    struct Change {
        CBfaImage* image;
        State before;
        State after;
    };
    static State Take(const CBfaImage& image);
    static void Put(CBfaImage& image, const State& state);

    CBfa* m_Archive;
    std::string m_Path;
    int m_Index;
    bool m_ResetPalette;
    CReport* m_Report;
    std::vector<Change> m_Changes;
};

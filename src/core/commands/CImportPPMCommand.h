#pragma once

#include "CCommand.h"

#include <cstdint>
#include <string>
#include <vector>

class CBfa;
class CBfaImage;

// "Import PPM": a picture read from a PPM file into an image of a texture
// archive, its palette rebuilt or not. Undo puts back the image's palette and
// pixels as they were; Redo the imported ones.
class CImportPPMCommand : public CCommand {
public:
    // Asks which image and whether to rebuild its palette, as
    // CBfa::ImportPPM does.
    CImportPPMCommand(CBfa* archive, std::string chosenPath);
    // Imports into image index without asking.
    CImportPPMCommand(CBfa* archive, std::string chosenPath, int index, bool resetPalette);

    // False when nothing was imported (cancelled, or a reported failure) or
    // the import left every image as it was.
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
    int m_Index = -1; // -1: ask
    bool m_ResetPalette = false;
    std::vector<Change> m_Changes;
};

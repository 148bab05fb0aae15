#pragma once

#include <QString>

class CZelkaEditorDoc;

// "Export glTF (*.glb)..." of a track document: its models, textured from
// the document's texture archives, and its keep data, as one binary glTF
// file named in a save dialog.
class CGltfExportCommand {
public:
    static void Run(CZelkaEditorDoc& doc);
    // What the dialog proposes: the document's file name with ".glb", in
    // the document's folder ("track.glb" in the current folder without one).
    static QString ProposedPath(const CZelkaEditorDoc& doc);
};

#pragma once

#include <QString>

class CZelkaEditorDoc;

// "Import glTF (*.glb)..." of a track document: a glTF exported from the
// track (and edited, in Blender) chosen in an open dialog, its edits made to
// the track and keep file as one undoable step ("Import glTF"), what changed
// written to the output window. Objects deleted in Blender are removed when
// the user says so. A glTF the import refuses changes nothing
// and its reason is shown.
class CGltfImportCommand {
public:
    static void Run(CZelkaEditorDoc& doc);
    // Imports the file at path without a dialog; false when nothing was
    // imported (refused, or nothing changed).
    static bool Import(CZelkaEditorDoc& doc, const QString& path);
    // Whether the file at path is a binary glTF (it starts with "glTF"),
    // whatever its name.
    static bool IsBinaryGltf(const QString& path);
    // A binary glTF given to File > Open (or dropped, or named at start)
    // is no file of the game: the import into track is offered instead;
    // without a track, the user is told where the import is.
    static void OfferInsteadOfOpening(CZelkaEditorDoc* track, const QString& path);
};

#pragma once

#include <QString>

#include <string>

class CZelkaEditorDoc;
class IEditorShell;

// Opens the game's files that belong together as one track document, in the
// windows and tree of the shell: a track set (its model file, keep file and
// objects, and its textures when asked) or a car (its models, its damage
// file and the cars' textures).
class CGameFileOpener {
public:
    // The track name of the game directory dir; a track that is open
    // already is read again (its changes saved or dropped first).
    static void OpenTrackSet(IEditorShell& shell, const std::string& dir, const std::string& name, bool loadTextures);
    // "Open Car..." once the file is chosen; null when it cannot be opened.
    static CZelkaEditorDoc* OpenCar(IEditorShell& shell, const QString& path);
};

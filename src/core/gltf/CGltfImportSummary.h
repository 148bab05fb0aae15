#pragma once

#include <cstddef>
#include <string>
#include <vector>

// What a glTF import changes, per file, and the lines that tell it.
class CGltfImportSummary {
public:
    std::vector<std::string> objectsChanged;    // "Role/name" of sub-objects edited
    std::vector<std::string> objectsMoved;      // placements whose block moved
    std::vector<std::string> objectsMissing;    // placements not in the glTF: kept
    std::vector<std::string> placementsAdded;   // "Role/name at (x, y, z)": copies made in Blender
    std::vector<std::string> objectsAdded;      // "Role/NAME (n vertices, n faces, new block n)": new sub-objects
    std::vector<std::string> placementsRemoved; // placements not in the glTF, removed on request
    std::vector<std::string> subObjectsRemoved; // "Role/name" no block places any more
    std::vector<std::string> notImported;       // things of the glTF that do not come back
    int verticesMoved = 0;
    int uvsChanged = 0;
    int verticesAdded = 0;
    int facesAdded = 0;
    int facesRemoved = 0;
    int physicalPointsMoved = 0;
    int linePointsMoved = 0;
    std::vector<std::string> linesChanged; // names of lines with moved points
    std::vector<std::string> linesMissing; // keep lines not in the glTF: kept
    // The glTF lacks the track's root node: Blender exported only the
    // objects selected, so the others are missing without being deleted.
    bool onlySelected = false;
    std::vector<std::string> notes; // how the glTF was read
    // Objects the import changes that were changed on the track since the
    // export (a forced import of an older export): the glTF's values replace
    // those changes.
    std::vector<std::string> changedSince;

    bool TrackChanged() const
    {
        return !objectsChanged.empty() || !objectsMoved.empty() || !placementsAdded.empty() || !objectsAdded.empty() ||
               !placementsRemoved.empty();
    }
    bool KeepChanged() const { return physicalPointsMoved > 0 || linePointsMoved > 0; }

    // The summary as lines of text, per file (the keep file's only with
    // withKeep).
    std::string Text(const std::string& trackName, const std::string& keepName, bool withKeep) const;

    // names as lines for a question, each after a line break: the first
    // shown of them, then "... and N more" for the rest.
    static std::string Lines(const std::vector<std::string>& names, std::size_t shown);
};

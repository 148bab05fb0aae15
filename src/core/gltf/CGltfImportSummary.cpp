#include "CGltfImportSummary.h"

#include "CText.h"

namespace {
std::string List(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& n : names)
        text += (text.empty() ? "" : ", ") + n;
    return text;
}
} // namespace

std::string CGltfImportSummary::Text(const std::string& trackName, const std::string& keepName, bool withKeep) const
{
    std::string out;
    const std::string missing = onlySelected ? "not in the glTF (it holds only the objects selected in Blender, "
                                               "Limit to Selected Objects), kept as they are: "
                                             : "not in the glTF (deleted in Blender?), kept as they are: ";
    out += trackName + ":";
    if (!TrackChanged() && objectsMissing.empty()) {
        // Edits that do not come back are named below.
        out += notImported.empty() ? " no changes\n" : " no changes imported\n";
    } else {
        out += "\n";
        if (!objectsChanged.empty())
            out += "  objects changed: " + List(objectsChanged) + "\n";
        if (!objectsMoved.empty())
            out += "  objects moved: " + List(objectsMoved) + "\n";
        if (!placementsAdded.empty())
            out += "  placements added: " + List(placementsAdded) + "\n";
        if (!objectsAdded.empty())
            out += "  objects added: " + List(objectsAdded) + "\n";
        if (!placementsRemoved.empty())
            out += "  placements removed: " + List(placementsRemoved) + "\n";
        if (!subObjectsRemoved.empty())
            out += "  objects removed with them: " + List(subObjectsRemoved) + "\n";
        out += CText::Format("  vertices moved: %d\n  U/Vs changed: %d\n  vertices added: %d\n  faces added: %d\n"
                             "  faces removed: %d\n",
                             verticesMoved, uvsChanged, verticesAdded, facesAdded, facesRemoved);
        if (!objectsMissing.empty())
            out += "  " + missing + List(objectsMissing) + "\n";
    }
    if (withKeep) {
        out += keepName + ":";
        if (!KeepChanged()) {
            out += " no changes\n";
        } else {
            out += CText::Format("\n  physical points moved: %d\n  line points moved: %d", physicalPointsMoved,
                                 linePointsMoved);
            out += linesChanged.empty() ? "\n" : " (" + List(linesChanged) + ")\n";
        }
        if (!linesMissing.empty())
            out += "  lines " + missing + List(linesMissing) + "\n";
    }
    if (!changedSince.empty())
        out += "changed since the export, now set to the glTF's values (their later edits are undone): " +
               List(changedSince) + "\n";
    if (!notImported.empty())
        out += "not imported: " + List(notImported) + "\n";
    for (const std::string& note : notes)
        out += "note: " + note + "\n";
    return out;
}

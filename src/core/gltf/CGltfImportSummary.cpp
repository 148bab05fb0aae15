/*
 * Turns a CGltfImportSummary into text. Text writes a block for the track, then one for the keep
 * file when withKeep is set, then the lines that cover both. Lines formats names for a question.
 * Both cut long name lists to a few names and a count of the rest, and Grouped writes that count
 * with its thousands set apart.
 */
#include "CGltfImportSummary.h"

#include "CText.h"

namespace {
// Names past these are counted, not listed (the JSON summary lists them
// all): a glTF with thousands of copies must not give a line of thousands
// of names.
const std::size_t kListed = 10;

// n with its thousands set apart: 12,345.
std::string Grouped(std::size_t n)
{
    // A comma goes where the digits left are a multiple of three. For 12345 that is before i = 2,
    // giving 12,345, and 1000 gives 1,000. i > 0 keeps a comma from ever leading.
    std::string digits = std::to_string(n), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

// With 12 names the first 10 are joined by commas and the text ends "... and 2 more". An empty
// list gives an empty string.
std::string List(const std::vector<std::string>& names)
{
    std::string text;
    for (std::size_t i = 0; i < names.size() && i < kListed; ++i)
        text += (text.empty() ? "" : ", ") + names[i];
    if (names.size() > kListed)
        text += " ... and " + Grouped(names.size() - kListed) + " more";
    return text;
}
} // namespace

std::string CGltfImportSummary::Text(const std::string& trackName, const std::string& keepName, bool withKeep) const
{
    std::string out;
    // One wording serves placements and keep lines alike. With onlySelected, the missing ones are
    // put down to Blender's selection rather than to a deletion.
    const std::string missing = onlySelected ? "not in the glTF (it holds only the objects selected in Blender, "
                                               "Limit to Selected Objects), kept as they are: "
                                             : "not in the glTF (deleted in Blender?), kept as they are: ";
    out += trackName + ":";
    // objectsMissing counts here although TrackChanged leaves it out, so a glTF with missing
    // placements and no edits still gets the detailed block.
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
        // The counts are written even when all are zero, as when missing placements alone lead
        // here.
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
        // Missing lines are named even after " no changes", since KeepChanged looks only at moved
        // points.
        if (!linesMissing.empty())
            out += "  lines " + missing + List(linesMissing) + "\n";
    }
    if (!changedSince.empty())
        out += "changed since the export, now set to the glTF's values (their later edits are undone): " +
               List(changedSince) + "\n";
    if (!notImported.empty())
        out += "not imported: " + List(notImported) + "\n";
    // Notes take a line each, so they are cut at kListed lines here rather than through List.
    for (std::size_t i = 0; i < notes.size() && i < kListed; ++i)
        out += "note: " + notes[i] + "\n";
    if (notes.size() > kListed)
        out += "note: ... and " + Grouped(notes.size() - kListed) + " more\n";
    return out;
}

// Each name starts with a line break, so the result can follow a question's text directly. Names
// {a, b, c} with shown 2 give a, b and "... and 1 more" on three lines.
std::string CGltfImportSummary::Lines(const std::vector<std::string>& names, std::size_t shown)
{
    std::string text;
    for (std::size_t i = 0; i < names.size() && i < shown; ++i)
        text += "\n" + names[i];
    if (names.size() > shown)
        text += "\n... and " + Grouped(names.size() - shown) + " more";
    return text;
}

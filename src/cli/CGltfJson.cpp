/*
 * Turns the glTF commands' summaries and file facts into CJsonObject values, one key for each
 * summary field, for the --json output. Lines splits the human summary text so that it can also go
 * into the JSON as an array of strings.
 */
#include "CGltfJson.h"

#include "CText.h"

CJsonObject CGltfJson::File(const std::string& path, const std::string& digest)
{
    CJsonObject o;
    o.Add("path", path).Add("name", CText::FileName(path)).Add("digest", digest);
    return o;
}

CJsonObject CGltfJson::Export(const CGltfExport::Summary& s)
{
    CJsonObject o;
    o.Add("meshes", s.meshes)
        .Add("placements", s.placements)
        .Add("triangles", s.triangles)
        .Add("materials", s.materials)
        .Add("images", s.images)
        .Add("physicalTriangles", s.physicalTriangles)
        .Add("lines", s.lines)
        .Add("missingTextures", s.missingTextures);
    return o;
}

CJsonObject CGltfJson::Import(const CGltfImport::Summary& s)
{
    CJsonObject o;
    // trackChanged and keepChanged come from the summary's methods; all the other values are its
    // stored fields.
    o.Add("trackChanged", s.TrackChanged())
        .Add("keepChanged", s.KeepChanged())
        .Add("objectsChanged", s.objectsChanged)
        .Add("objectsMoved", s.objectsMoved)
        .Add("objectsMissing", s.objectsMissing)
        .Add("placementsAdded", s.placementsAdded)
        .Add("objectsAdded", s.objectsAdded)
        .Add("placementsRemoved", s.placementsRemoved)
        .Add("subObjectsRemoved", s.subObjectsRemoved)
        .Add("verticesMoved", s.verticesMoved)
        .Add("uvsChanged", s.uvsChanged)
        .Add("verticesAdded", s.verticesAdded)
        .Add("facesAdded", s.facesAdded)
        .Add("facesRemoved", s.facesRemoved)
        .Add("physicalPointsMoved", s.physicalPointsMoved)
        .Add("linePointsMoved", s.linePointsMoved)
        .Add("linesChanged", s.linesChanged)
        .Add("linesMissing", s.linesMissing)
        .Add("notImported", s.notImported)
        .Add("changedSince", s.changedSince)
        .Add("notes", s.notes);
    return o;
}

std::vector<std::string> CGltfJson::Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    // A last line without "\n" is still kept, and a trailing "\n" adds no empty line. So "a\nb\n"
    // gives ["a", "b"], "a\n\nb" gives ["a", "", "b"], and an empty text gives no lines at all.
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

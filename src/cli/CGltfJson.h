#pragma once

#include "CGltfExport.h"
#include "CGltfImport.h"
#include "CJsonObject.h"

#include <string>
#include <vector>

// The glTF commands' summaries as JSON (--json), for programs that drive the
// tool (the Blender add-on): the same facts as the human output, by name.
class CGltfJson {
public:
    // {"path", "name", "digest"} of a file the command read or wrote.
    static CJsonObject File(const std::string& path, const std::string& digest);
    static CJsonObject Export(const CGltfExport::Summary& summary);
    static CJsonObject Import(const CGltfImport::Summary& summary);
    // text split into its lines, without their line ends.
    static std::vector<std::string> Lines(const std::string& text);
};

#pragma once

#include "CCliContext.h"

#include <string>

class CBfp;
class CBfpKeep;

// What the glTF commands read: the big file and, when one is given, its keep
// file, both living until the tool ends, and the digests that name the files
// in a glTF's scene and in the JSON summaries.
class CGltfInputs {
public:
    // The big file at path; nullptr (the error written) when it cannot be
    // read.
    static CBfp* LoadBigFile(const std::string& path, CCliContext& ctx);
    // The keep file at path into keep (nullptr for an empty path); false
    // (the error written) when it cannot be read.
    static bool LoadKeep(const std::string& path, CCliContext& ctx, CBfpKeep*& keep);
    // The digest of a file's bytes; empty when it cannot be read.
    static std::string DigestOf(const std::string& path);
};

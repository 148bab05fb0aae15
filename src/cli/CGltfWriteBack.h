#pragma once

#include "CCliContext.h"

#include <string>

// import-gltf with --in-place or --json: the edits of a glTF brought into the
// track and written as one set (CFileSetWriter: only files that change, each
// with a backup), over the track's own files with --in-place, else to OUT
// and OUTKEEP; the summary as the human text or, with --json, as one JSON
// object on standard output (also for a refusal, with the digests of the
// files as they are now, so that a caller can tell files changed on disk).
class CGltfWriteBack {
public:
    struct Options {
        std::string bigFile;
        std::string glb;
        std::string out; // empty: in place
        std::string keep;
        std::string outKeep; // empty: in place
        bool dryRun = false;
        bool force = false;
        bool json = false;
        bool deleteMissing = false;
    };

    static int Run(const Options& options, CCliContext& ctx);
};

// The glTF import: a .glb read against the small synthetic track and its
// keep file. Whatever the input, the import refuses it or works out changes;
// made and then reverted, those changes give back the very bytes of both
// files, and made again the same bytes as the first time.

#include "CBfp.h"
#include "CBfpKeep.h"
#include "CFuzzChecks.h"
#include "CGltfIdentity.h"
#include "CGltfImport.h"
#include "CSynthKeep.h"
#include "CSynthModels.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {
struct Sources {
    std::vector<std::uint8_t> track = CSynthModels::MakeTrackBigFile(CSynthModels::Size::Small);
    std::vector<std::uint8_t> keep = CSynthKeep::MakeKeepFile(CSynthModels::Size::Small);
};
const Sources& TheSources()
{
    static const Sources sources;
    return sources;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CFuzzChecks::Quiet();
    const Sources& s = TheSources();
    CBfp track(nullptr);
    track.LoadFromBuffer(s.track);
    CBfpKeep keep;
    keep.LoadFromBuffer(s.keep);
    const std::vector<std::uint8_t> trackBefore = track.Serialize(), keepBefore = keep.Serialize();
    CGltfImport import(track, &keep);
    // The digests are not checked: a mutated file should reach the mapping.
    std::string error;
    if (!import.Read(data, size, &error)) {
        if (error.empty())
            std::abort(); // a refusal says why
        return 0;
    }
    import.Apply();
    const std::vector<std::uint8_t> trackAfter = track.Serialize(), keepAfter = keep.Serialize();
    import.Revert();
    CFuzzChecks::SameBytes(trackBefore, track.Serialize(), "track after Revert");
    CFuzzChecks::SameBytes(keepBefore, keep.Serialize(), "keep file after Revert");
    import.Apply();
    CFuzzChecks::SameBytes(trackAfter, track.Serialize(), "track after Apply again");
    CFuzzChecks::SameBytes(keepAfter, keep.Serialize(), "keep file after Apply again");
    return 0;
}

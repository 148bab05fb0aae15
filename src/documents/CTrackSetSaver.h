#pragma once

#include <QString>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class CBfp;
class CBfpKeep;
class IEditorShell;

// Writes a track's big file and keep file as one set, the editor's way
// (Save Track, and the save of closing a track set): every file is complete
// before any is replaced, each file replaced is kept as a backup, and the
// recovery folder marks the set while it is saved. Then the output window
// says what became of each file, a file that failed gets one box ("Failed
// to Save BFP file" or "Failed to Save Keep file", the file and why), and
// once all are in place the keep file's "Unk2=... Size=..." box follows.
class CTrackSetSaver {
public:
    // The status bar's text while file path (index of count) is written.
    using ProgressText = std::function<QString(const std::string& path, std::size_t index, std::size_t count)>;

    CTrackSetSaver(CBfp& track, CBfpKeep& keep, IEditorShell& shell) : m_Track(track), m_Keep(keep), m_Shell(shell) {}

    // The files of the set, in the order they are written and told.
    void AddTrack(const std::string& path) { m_Parts.push_back({path, false}); }
    void AddKeep(const std::string& path) { m_Parts.push_back({path, true}); }
    bool Empty() const { return m_Parts.empty(); }

    // Writes the set. savePoint runs when every file is in place, before
    // any box can keep the program waiting. True when all are in place.
    bool Save(const ProgressText& progressText, const std::function<void()>& savePoint);

private:
    struct Part {
        std::string path;
        bool keep = false;
    };
    CBfp& m_Track;
    CBfpKeep& m_Keep;
    IEditorShell& m_Shell;
    std::vector<Part> m_Parts;
};

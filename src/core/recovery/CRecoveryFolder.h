#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The editor's recovery folder (in the user's data location, never in the
// game folder): the unsaved data of open documents, written now and then so
// that a run that is killed loses little, and the marks of track sets whose
// files were being put in place.
//
//   ROOT/session-PID-START/lock          this run's process id
//   ROOT/session-PID-START/doc-N/...     one folder per document: its files
//                                        and "manifest", written last
//   ROOT/saving-PID-N.marker             a set of files being put in place
//
// A session whose process is gone is an orphan: its documents are offered
// for recovery at the next start. A running editor's session is never
// offered to another.
class CRecoveryFolder {
public:
    // One file a document would save.
    struct File {
        std::string role;     // "track", "keep", "archive"
        std::string original; // the file it stands for
        std::string stored;   // its name in the document's folder
        // What was stored: size and digest, to tell a damaged copy.
        std::uint64_t storedSize = 0;
        std::string storedDigest;
        // The original as it was on disk at the autosave (0, "" when it
        // did not exist).
        std::uint64_t originalSize = 0;
        std::int64_t originalTime = 0; // modification time, seconds
        std::string originalDigest;
    };
    // One document's recovery data.
    struct Document {
        std::string folder; // where it is kept
        std::string title;  // the window title, for the user
        // How to open it again: "set" (dir, name, textures), "car" or
        // "file" (the first file's original).
        std::string open = "file";
        std::string dir, name;
        bool textures = false;
        std::int64_t savedAt = 0; // seconds since the epoch
        std::vector<File> files;
        // Set by Orphans: what is wrong with the data ("" when whole).
        std::string problem;
    };

    explicit CRecoveryFolder(std::string root);
    const std::string& Root() const { return m_Root; }

    // Makes this run's session folder and its lock; false with the reason.
    bool Claim(std::string* error);
    // Removes this run's session folder with what is left in it.
    void Release();
    const std::string& Session() const { return m_Session; }

    // Writes a document's data: each file's bytes (data[i] for
    // description.files[i]) through the atomic writer, the manifest last.
    // The stored names, sizes and digests are filled in here.
    bool Write(const std::string& key, Document description, const std::vector<const std::vector<std::uint8_t>*>& data,
               std::string* error);
    // Removes a document's data (saved, discarded or closed).
    void Remove(const std::string& key);
    // Whether this run holds data for key.
    bool Holds(const std::string& key) const;

    // The documents of sessions whose editor is gone, oldest first. A
    // document whose stored files are missing, cut or changed carries the
    // reason in problem.
    std::vector<Document> Orphans() const;
    // Removes the sessions of editors that are gone which hold no
    // documents (a run killed before it had anything to save).
    void ForgetEmptySessions();
    // The description of this run's data for key (as Orphans gives those
    // of other runs); false when there is none.
    bool Own(const std::string& key, Document& doc) const;
    // Reads a document's data back; false (with the reason) when a file is
    // missing or does not match its manifest.
    static bool ReadBack(const Document& doc, std::vector<std::vector<std::uint8_t>>& data, std::string* error);
    // Whether the original file is no longer as it was at the autosave.
    static bool OriginalChanged(const File& file);
    // Removes an orphan's folder, and its session's once it is empty.
    static void Discard(const Document& doc);

    // Marks a set of files being saved, before anything is written for it
    // (backups, temporary files); Placing says that the renames begin
    // (every temporary file is complete) and where the backups are;
    // EndSetSave removes the mark.
    std::string BeginSetSave(const std::vector<std::string>& files);
    static void Placing(const std::string& marker, const std::vector<std::string>& backups);
    static void EndSetSave(const std::string& marker);
    // A save of a set that an editor killed on the way left behind.
    struct Interrupted {
        // For the user: which files may be a mix of old and new, and where
        // their backups are; empty when the kill came before any file was
        // replaced.
        std::string message;
        std::vector<std::string> files;
        // The temporary files of that save, now removed.
        std::vector<std::string> removed;
    };
    // The marks of killed editors; their temporary files are removed, and
    // so are the marks.
    std::vector<Interrupted> InterruptedSaves();

    // A 64-bit hash of the bytes (to tell a changed or damaged file, not
    // for security), as 16 hexadecimal digits.
    static std::string Digest(const std::uint8_t* data, std::size_t size);
    // Size, modification time and digest of a file; false when it cannot
    // be read.
    static bool Describe(const std::string& path, std::uint64_t& size, std::int64_t& time, std::string& digest);

private:
    static bool ReadManifest(const std::string& path, Document& doc);
    // Whether session is another run's whose editor is gone.
    bool Abandoned(const std::string& session) const;
    std::string m_Root;
    std::string m_Session;
    unsigned m_Markers = 0;
    unsigned m_Writes = 0; // numbers the stored copies of each write
    // The originals as the last autosave found them, by path.
    std::map<std::string, File> m_Originals;
};

/*
 * Keeps autosave copies of open documents under a root folder. Each running editor owns one
 * "session-PID-..." folder with a lock file holding its process id. Each document key gets a
 * subfolder of data files plus a manifest of key=value lines, and Claim must succeed before Write,
 * Remove, Own or Holds do anything. At start-up, Orphans lists documents left in sessions whose
 * owner no longer runs, ReadBack checks their copies by size and digest, and OriginalChanged and
 * Discard follow. Separately, BeginSetSave, Placing and EndSetSave keep a marker file around a
 * multi-file save, so InterruptedSaves can report and tidy saves whose process died.
 */
#include "CRecoveryFolder.h"

#include "CFileIO.h"
#include "CProcessInfo.h"
#include "CStaleTemps.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <system_error>
#include <utility>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {
// The raw bytes of the text, with no terminator.
std::vector<std::uint8_t> Bytes(const std::string& text) { return std::vector<std::uint8_t>(text.begin(), text.end()); }

std::int64_t Now()
{
    // Wall-clock seconds since the epoch; used in session names and for savedAt.
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A value on one manifest line: no line breaks or tabs.
bool Plain(const std::string& s) { return s.find_first_of("\r\n\t") == std::string::npos; }

// Empty parts are kept: "a\n\nb" gives "a", "", "b", a trailing separator gives a last empty part,
// and an empty line gives one empty string.
std::vector<std::string> Split(const std::string& line, char sep)
{
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = line.find(sep, from);
        parts.push_back(line.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos)
            return parts;
        from = at + 1;
    }
}

bool ToNumber(const std::string& s, std::int64_t& v)
{
    // Accepts an optional leading minus and then only decimal digits, at most 19 characters
    // counting the sign; "-42" gives -42, while "", "-", "+1" and " 1" are refused.
    if (s.empty() || s.size() > 19)
        return false;
    v = 0;
    std::size_t i = s[0] == '-' ? 1 : 0;
    if (i == s.size())
        return false;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        v = v * 10 + (s[i] - '0');
    }
    if (s[0] == '-')
        v = -v;
    return true;
}

// The process id in "session-PID-START" or "saving-PID-N.marker"; -1 for
// other names.
long PidIn(const std::string& name, const std::string& prefix)
{
    // The name must begin with the prefix.
    if (name.compare(0, prefix.size(), prefix) != 0)
        return -1;
    std::int64_t pid = 0;
    // The id is the text between the prefix and the next dash: "session-123-456" gives 123. A zero
    // or negative id, or a name with no further dash, gives -1.
    const std::size_t dash = name.find('-', prefix.size());
    if (dash == std::string::npos || !ToNumber(name.substr(prefix.size(), dash - prefix.size()), pid) || pid <= 0)
        return -1;
    return static_cast<long>(pid);
}
} // namespace

// Nothing is touched on disk until Claim.
CRecoveryFolder::CRecoveryFolder(std::string root) : m_Root(std::move(root)) {}

// Turns bytes into 16 lowercase hex digits; the length is mixed into the start value, so inputs
// that differ only in length give different starting states.
std::string CRecoveryFolder::Digest(const std::uint8_t* data, std::size_t size)
{
    // Eight bytes a step (a large track is megabytes, hashed at every
    // autosave): each word is mixed in with a multiply and a shift.
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(size);
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t w = 0;
        // The word is built with data[i] as its lowest byte, so the digest is the same on machines
        // of either byte order.
        for (int b = 7; b >= 0; --b)
            w = w << 8 | data[i + static_cast<std::size_t>(b)];
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    // The last 0 to 7 bytes are mixed in one at a time.
    for (; i < size; ++i) {
        h = (h ^ data[i]) * 0xC4CEB9FE1A85EC53ull;
        h ^= h >> 29;
    }
    // A final mixing pass so that the last bytes also affect every output digit.
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    char text[17];
    // 16 hex digits plus the terminator fill text[17] exactly.
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

bool CRecoveryFolder::Describe(const std::string& path, std::uint64_t& size, std::int64_t& time, std::string& digest)
{
    // Seconds since the epoch, as the system keeps them.
    struct stat st {};
    // The time comes from stat, while the size and digest come from the bytes actually read.
    // Either failing makes the whole call fail.
    if (::stat(path.c_str(), &st) != 0)
        return false;
    time = static_cast<std::int64_t>(st.st_mtime);
    std::vector<std::uint8_t> data;
    if (!CFileIO::ReadAll(path, data))
        return false;
    size = data.size();
    digest = Digest(data.data(), data.size());
    return true;
}

bool CRecoveryFolder::Claim(std::string* error)
{
    const long pid = CProcessInfo::CurrentId();
    // The session name combines the process id, wall-clock seconds and steady-clock ticks mod
    // 1000000, so claims by a reused id in the same second still get different names.
    const fs::path session =
        fs::u8path(m_Root) / ("session-" + std::to_string(pid) + "-" + std::to_string(Now()) + "-" +
                              std::to_string(std::chrono::steady_clock::now().time_since_epoch().count() % 1000000));
    std::error_code ec;
    fs::create_directories(session, ec);
    if (ec) {
        if (error)
            *error = "cannot make " + session.u8string() + ": " + ec.message();
        return false;
    }
    // The lock holds the id and a newline, which is what Abandoned parses. It is written
    // atomically, so a reader never sees half of it.
    if (!CFileIO::WriteAtomic((session / "lock").u8string(), Bytes(std::to_string(pid) + "\n"), error))
        return false;
    // The session is recorded only once its lock exists, so a failed claim leaves the object
    // unclaimed.
    m_Session = session.u8string();
    return true;
}

void CRecoveryFolder::Release()
{
    if (m_Session.empty())
        return;
    std::error_code ec;
    // Errors are ignored; the session is forgotten either way.
    fs::remove_all(fs::u8path(m_Session), ec);
    m_Session.clear();
}

bool CRecoveryFolder::Write(const std::string& key, Document doc,
                            const std::vector<const std::vector<std::uint8_t>*>& data, std::string* error)
{
    // There must be one buffer per file in doc.files. A mismatch reports the same error as having
    // no session.
    if (m_Session.empty() || data.size() != doc.files.size()) {
        if (error)
            *error = "no recovery session";
        return false;
    }
    const fs::path folder = fs::u8path(m_Session) / key;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        if (error)
            *error = "cannot make " + folder.u8string() + ": " + ec.message();
        return false;
    }
    // doc is a copy, so stamping the time and filling in the stored fields does not change the
    // caller's Document.
    doc.savedAt = Now();
    // The count runs over every write this object makes, starting at 1, so each write's data file
    // names are new.
    const unsigned generation = ++m_Writes;
    std::ostringstream manifest;
    // ReadManifest accepts the manifest only when this first line's value is 1.
    manifest << "zelka-recovery=1\n";
    // Checked before any data file is written.
    for (const std::string* s : {&doc.title, &doc.open, &doc.dir, &doc.name})
        if (!Plain(*s)) {
            if (error)
                *error = "a name holds a line break";
            return false;
        }
    manifest << "title=" << doc.title << "\nopen=" << doc.open << "\ndir=" << doc.dir << "\nname=" << doc.name
             << "\ntextures=" << (doc.textures ? 1 : 0) << "\nsaved=" << doc.savedAt << "\n";
    for (std::size_t i = 0; i < doc.files.size(); ++i) {
        File& f = doc.files[i];
        // Tabs are refused too, because a tab separates the fields of a file line.
        if (!Plain(f.original) || !Plain(f.role)) {
            if (error)
                *error = "a file name holds a line break";
            return false;
        }
        // A name of this write's own: until the new manifest is in place,
        // the old one still names whole copies (a kill in between loses
        // only this autosave, never the one before).
        f.stored = std::to_string(i) + "-" + f.role + "-" + std::to_string(generation) + ".data";
        // The size and digest let ReadBack detect a copy that was cut or changed later.
        f.storedSize = data[i]->size();
        f.storedDigest = Digest(data[i]->data(), data[i]->size());
        // The original is read again only when it changed on disk since
        // the last autosave (its size or time).
        struct stat st {};
        // m_Originals remembers the last description of each original path. It is reused only when
        // the size and modification time on disk both still match.
        auto known = m_Originals.find(f.original);
        if (known != m_Originals.end() && ::stat(f.original.c_str(), &st) == 0 &&
            static_cast<std::uint64_t>(st.st_size) == known->second.originalSize &&
            static_cast<std::int64_t>(st.st_mtime) == known->second.originalTime) {
            f.originalSize = known->second.originalSize;
            f.originalTime = known->second.originalTime;
            f.originalDigest = known->second.originalDigest;
        } else if (Describe(f.original, f.originalSize, f.originalTime, f.originalDigest)) {
            m_Originals[f.original] = f;
        } else {
            // An original that cannot be read is recorded with size 0, time 0 and digest "-", and
            // is dropped from the cache so the next write tries again.
            f.originalSize = 0;
            f.originalTime = 0;
            f.originalDigest.clear();
            m_Originals.erase(f.original);
        }
        // Each data file is written atomically before the manifest. If this fails, the old
        // manifest and the files it names stay as they were.
        if (!CFileIO::WriteAtomic((folder / f.stored).u8string(), *data[i], error))
            return false;
        // Eight tab-separated fields: role, stored name, stored size, stored digest, original
        // size, original time, original digest or "-", and the original path last.
        manifest << "file=" << f.role << '\t' << f.stored << '\t' << f.storedSize << '\t' << f.storedDigest << '\t'
                 << f.originalSize << '\t' << f.originalTime << '\t'
                 << (f.originalDigest.empty() ? "-" : f.originalDigest) << '\t' << f.original << "\n";
    }
    // Files a smaller set of this document left are removed after the
    // manifest no longer names them.
    if (!CFileIO::WriteAtomic((folder / "manifest").u8string(), Bytes(manifest.str()), error))
        return false;
    // Everything except the manifest that this write did not name is removed. After generation 4,
    // for example, "0-track-3.data" goes. A listing error ends the sweep early.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().u8string();
        if (name == "manifest")
            continue;
        const bool named =
            std::any_of(doc.files.begin(), doc.files.end(), [&](const File& f) { return f.stored == name; });
        std::error_code gone;
        if (!named)
            fs::remove(it->path(), gone);
    }
    return true;
}

void CRecoveryFolder::Remove(const std::string& key)
{
    // Without a session there is nothing to remove.
    if (m_Session.empty())
        return;
    std::error_code ec;
    fs::remove_all(fs::u8path(m_Session) / key, ec);
}

bool CRecoveryFolder::Own(const std::string& key, Document& doc) const
{
    if (m_Session.empty())
        return false;
    // Resetting first means keys missing from the manifest stay at their defaults. The folder is
    // set even when reading fails.
    doc = Document{};
    doc.folder = (fs::u8path(m_Session) / fs::u8path(key)).u8string();
    return ReadManifest((fs::u8path(doc.folder) / "manifest").u8string(), doc);
}

bool CRecoveryFolder::Holds(const std::string& key) const
{
    std::error_code ec;
    // Only the manifest's presence is checked, not that of the data files.
    return !m_Session.empty() && fs::exists(fs::u8path(m_Session) / key / "manifest", ec);
}

bool CRecoveryFolder::ReadManifest(const std::string& path, Document& doc)
{
    std::vector<std::uint8_t> bytes;
    if (!CFileIO::ReadAll(path, bytes))
        return false;
    const std::string text(bytes.begin(), bytes.end());
    bool versioned = false;
    // Lines are split on '\n' only. Lines without '=' and unknown keys are ignored, a repeated key
    // overwrites the earlier value, and each file line appends a file.
    for (const std::string& line : Split(text, '\n')) {
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        // The value is everything after the first '=', so it may itself contain '='.
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        std::int64_t n = 0;
        if (key == "zelka-recovery")
            versioned = value == "1";
        else if (key == "title")
            doc.title = value;
        else if (key == "open")
            doc.open = value;
        else if (key == "dir")
            doc.dir = value;
        else if (key == "name")
            doc.name = value;
        else if (key == "textures")
            doc.textures = value == "1";
        else if (key == "saved" && ToNumber(value, n))
            doc.savedAt = n;
        else if (key == "file") {
            const std::vector<std::string> p = Split(value, '\t');
            std::int64_t storedSize = 0, originalSize = 0, originalTime = 0;
            // One malformed file line fails the whole manifest. The stored name must be non-empty,
            // hold no slash or backslash and not start with '.', so it names a file directly
            // inside the document folder.
            if (p.size() != 8 || !ToNumber(p[2], storedSize) || !ToNumber(p[4], originalSize) ||
                !ToNumber(p[5], originalTime) || storedSize < 0 || originalSize < 0 ||
                p[1].find_first_of("/\\") != std::string::npos || p[1].empty() || p[1][0] == '.')
                return false;
            File f;
            f.role = p[0];
            f.stored = p[1];
            f.storedSize = static_cast<std::uint64_t>(storedSize);
            f.storedDigest = p[3];
            f.originalSize = static_cast<std::uint64_t>(originalSize);
            f.originalTime = originalTime;
            // "-" is how Write records an original with no digest.
            f.originalDigest = p[6] == "-" ? std::string() : p[6];
            f.original = p[7];
            doc.files.push_back(f);
        }
    }
    // The lines are parsed even without the version line, but the result is true only when a
    // "zelka-recovery" line with value 1 was seen.
    return versioned;
}

bool CRecoveryFolder::Abandoned(const std::string& session) const
{
    // Only folders named "session-PID-..." are considered, and never this object's own session.
    if (PidIn(fs::u8path(session).filename().u8string(), "session-") < 0 || session == m_Session)
        return false;
    // The lock says which editor owns the session; a session whose lock
    // cannot be read is left for its owner too. This process's id in
    // another session's lock is an earlier run's that had the same id.
    std::vector<std::uint8_t> lock;
    std::int64_t owner = 0;
    // A lock that cannot be read, or whose first line is not a number, leaves the session alone.
    if (!CFileIO::ReadAll((fs::u8path(session) / "lock").u8string(), lock) ||
        !ToNumber(std::string(lock.begin(), std::find(lock.begin(), lock.end(), '\n')), owner))
        return false;
    // It is abandoned when its owner no longer runs, or when the owner's id is this process's own:
    // since that is not this session, it came from an earlier run that had the same id.
    return owner == CProcessInfo::CurrentId() || !CStaleTemps::IsRunning(static_cast<long>(owner));
}

std::vector<CRecoveryFolder::Document> CRecoveryFolder::Orphans() const
{
    std::vector<Document> docs;
    std::error_code ec;
    // A listing error ends the scan silently.
    for (fs::directory_iterator it(fs::u8path(m_Root), ec), end; !ec && it != end; it.increment(ec)) {
        if (!Abandoned(it->path().u8string()))
            continue;
        std::error_code inner;
        for (fs::directory_iterator d(it->path(), inner), dend; !inner && d != dend; d.increment(inner)) {
            // Only subdirectories are documents; the lock file is skipped.
            if (!d->is_directory())
                continue;
            Document doc;
            doc.folder = d->path().u8string();
            // A document whose manifest or copies fail is still listed, with the reason in
            // problem, so the user can see it and discard it.
            if (!ReadManifest((d->path() / "manifest").u8string(), doc)) {
                doc.problem = "its description is missing or damaged";
            } else {
                std::vector<std::vector<std::uint8_t>> data;
                std::string why;
                if (!ReadBack(doc, data, &why))
                    doc.problem = why;
            }
            // Without a title, the folder name (the document's key) is shown.
            if (doc.title.empty())
                doc.title = d->path().filename().u8string();
            docs.push_back(doc);
        }
    }
    // Oldest first. std::sort is not stable, so documents saved at the same second come in any
    // order.
    std::sort(docs.begin(), docs.end(), [](const Document& a, const Document& b) { return a.savedAt < b.savedAt; });
    return docs;
}

void CRecoveryFolder::ForgetEmptySessions()
{
    // Folders are collected during the scan and removed afterwards, so the root is not changed
    // while it is being listed.
    std::vector<fs::path> empty;
    std::error_code ec;
    for (fs::directory_iterator it(fs::u8path(m_Root), ec), end; !ec && it != end; it.increment(ec)) {
        if (!Abandoned(it->path().u8string()))
            continue;
        bool docs = false;
        std::error_code inner;
        for (fs::directory_iterator d(it->path(), inner), dend; !inner && d != dend; d.increment(inner))
            docs = docs || d->is_directory();
        if (!docs)
            empty.push_back(it->path());
    }
    for (const fs::path& p : empty)
        fs::remove_all(p, ec);
}

bool CRecoveryFolder::ReadBack(const Document& doc, std::vector<std::vector<std::uint8_t>>& data, std::string* error)
{
    // One buffer per file, in manifest order. The first problem stops the read, and data then
    // holds the buffers read so far.
    data.clear();
    if (doc.files.empty()) {
        if (error)
            *error = "it holds no files";
        return false;
    }
    for (const File& f : doc.files) {
        data.emplace_back();
        const std::string path = (fs::u8path(doc.folder) / fs::u8path(f.stored)).u8string();
        if (!CFileIO::ReadAll(path, data.back())) {
            if (error)
                *error = "its copy of " + f.original + " is missing";
            return false;
        }
        // Both the size and the digest must match what Write recorded for the copy.
        if (data.back().size() != f.storedSize || Digest(data.back().data(), data.back().size()) != f.storedDigest) {
            if (error)
                *error = "its copy of " + f.original + " is damaged or cut";
            return false;
        }
    }
    return true;
}

// With no digest recorded, an original that exists now counts as changed. With a digest recorded,
// a missing original counts as changed, and otherwise a change in size or digest does; the
// modification time alone does not count.
bool CRecoveryFolder::OriginalChanged(const File& f)
{
    std::uint64_t size = 0;
    std::int64_t time = 0;
    std::string digest;
    if (!Describe(f.original, size, time, digest))
        return !f.originalDigest.empty(); // gone since
    return f.originalDigest.empty() || size != f.originalSize || digest != f.originalDigest;
}

void CRecoveryFolder::Discard(const Document& doc)
{
    std::error_code ec;
    const fs::path folder = fs::u8path(doc.folder);
    // The session folder is the parent of the document's folder.
    const fs::path session = folder.parent_path();
    fs::remove_all(folder, ec);
    bool others = false;
    // The session folder goes once no document folders remain; its lock file does not count.
    for (fs::directory_iterator it(session, ec), end; !ec && it != end; it.increment(ec))
        others = others || it->is_directory();
    if (!others)
        fs::remove_all(session, ec);
}

namespace {
std::string MarkText(const std::vector<std::string>& files, const std::vector<std::string>& backups, bool placing)
{
    // The marker holds a phase line, then one file= line per file and one backup= line per backup.
    std::string text = placing ? "phase=placing\n" : "phase=writing\n";
    for (const std::string& f : files)
        text += "file=" + f + "\n";
    for (const std::string& b : backups)
        text += "backup=" + b + "\n";
    return text;
}
} // namespace

std::string CRecoveryFolder::BeginSetSave(const std::vector<std::string>& files)
{
    std::error_code ec;
    fs::create_directories(fs::u8path(m_Root), ec);
    // The per-object counter gives each save in this process its own marker. The process id in the
    // name lets InterruptedSaves check whether the saver still runs.
    const std::string marker = (fs::u8path(m_Root) / ("saving-" + std::to_string(CProcessInfo::CurrentId()) + "-" +
                                                      std::to_string(m_Markers++) + ".marker"))
                                   .u8string();
    // On failure the empty string is returned, which Placing and EndSetSave treat as nothing to
    // do.
    return CFileIO::WriteAtomic(marker, Bytes(MarkText(files, {}, false))) ? marker : std::string();
}

void CRecoveryFolder::Placing(const std::string& marker, const std::vector<std::string>& backups)
{
    std::vector<std::uint8_t> bytes;
    if (marker.empty() || !CFileIO::ReadAll(marker, bytes))
        return;
    std::vector<std::string> files;
    // The file list is read back from the marker, so the caller only supplies the backups.
    for (const std::string& line : Split(std::string(bytes.begin(), bytes.end()), '\n'))
        if (line.compare(0, 5, "file=") == 0)
            files.push_back(line.substr(5));
    // The marker is rewritten whole and atomically, so it always holds a complete list.
    CFileIO::WriteAtomic(marker, Bytes(MarkText(files, backups, true)));
}

void CRecoveryFolder::EndSetSave(const std::string& marker)
{
    if (marker.empty())
        return;
    std::error_code ec;
    // With the marker gone, InterruptedSaves has nothing to report for this save.
    fs::remove(fs::u8path(marker), ec);
}

std::vector<CRecoveryFolder::Interrupted> CRecoveryFolder::InterruptedSaves()
{
    std::vector<Interrupted> found;
    std::error_code ec;
    for (fs::directory_iterator it(fs::u8path(m_Root), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().u8string();
        const long pid = PidIn(name, "saving-");
        // Entries are skipped unless they are named "saving-PID-...marker" and the saving process
        // has ended. The length check keeps compare within the name.
        if (pid < 0 || name.size() < 7 || name.compare(name.size() - 7, 7, ".marker") != 0 ||
            CStaleTemps::IsRunning(pid))
            continue;
        std::vector<std::uint8_t> bytes;
        // An unreadable marker gives empty bytes; it is still handled and removed.
        CFileIO::ReadAll(it->path().u8string(), bytes);
        Interrupted cut;
        bool placing = false;
        std::string files, backups;
        for (const std::string& line : Split(std::string(bytes.begin(), bytes.end()), '\n')) {
            if (line == "phase=placing")
                placing = true;
            if (line.compare(0, 5, "file=") == 0) {
                cut.files.push_back(line.substr(5));
                files += "\n  " + line.substr(5);
            } else if (line.compare(0, 7, "backup=") == 0) {
                backups += "\n  " + line.substr(7);
            }
        }
        // Its temporary files, beside the files and in their backups'
        // folders.
        std::vector<std::string> folders;
        for (const std::string& f : cut.files) {
            const fs::path folder = fs::u8path(f).parent_path();
            // Temporary files are looked for in each file's folder and in the "ZelkaEditor
            // Backups" folder inside it, with each folder visited once.
            for (const fs::path& d : {folder, folder / "ZelkaEditor Backups"})
                if (std::find(folders.begin(), folders.end(), d.u8string()) == folders.end())
                    folders.push_back(d.u8string());
        }
        for (const std::string& folder : folders)
            for (const std::string& removed : CStaleTemps::Remove(folder))
                cut.removed.push_back(removed);
        // Only a save cut short while placing gets a message; one cut short while writing reports
        // only its files and the temporary files removed.
        if (placing)
            cut.message = "A save of a track set was cut short while its files were put in place. These files "
                          "may be a mix of the old and the new:" +
                          files + (backups.empty() ? "" : "\nTheir backups:" + backups);
        found.push_back(cut);
        std::error_code gone;
        // The marker is removed after it is handled, so each interrupted save is reported once.
        fs::remove(it->path(), gone);
    }
    return found;
}

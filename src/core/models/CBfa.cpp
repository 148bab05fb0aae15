/*
 * Reads, writes and edits a texture archive. Its layout is a six-byte header (a 16-bit image count
 * and a 32-bit word kept as read), one 24-byte directory entry per image, and then each image's
 * data, which CBfaImage reads and writes. Load maps the file and passes its bytes to Read, which
 * trims the counts to what was whole. Serialize rebuilds the same layout, and Save writes it
 * atomically. The PPM functions name one base_i.ppm file per image, export them, recognise a file
 * picked from an earlier export, and import one file back through a small header parser; nothing
 * changes unless the type, size and maximum fit.
 */
#include "CBfa.h"

#include "CBfaImage.h"
#include "CByteReader.h"
#include "CByteWriter.h"
#include "CCoreServices.h"
#include "CFileIO.h"
#include "CMappedFile.h"
#include "CText.h"
#include "CReport.h"

#include <algorithm>
#include <cstring>
#include <ostream>

namespace {

// The folder part of a path including its last separator; empty for none.
std::string Folder(const std::string& path)
{
    // Both separators count, and the cut keeps the separator, so a file name can be appended
    // directly.
    std::size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

// Reads a PPM header the way the import always has: the magic token and
// the byte after it, then lines of at most 1023 characters as long as they
// start with '#', then a line with the width and height, then the maximum
// value and exactly one byte after it.
class CPPMHeaderParser {
public:
    explicit CPPMHeaderParser(CByteReader& in) : m_In(in) {}

    void Parse(std::string& magic, int& width, int& height, int& maximum)
    {
        // A field that cannot be parsed is left as the caller set it. ImportPPMImage starts from
        // -1, so a bad header fails its checks.
        SkipSpace();
        while (!m_In.AtEnd() && !IsSpace(Peek()))
            magic += static_cast<char>(m_In.ReadByte());
        m_In.ReadByte(); // the byte after the magic
        std::string line;
        do {
            line = ReadLine();
        } while (!line.empty() && line[0] == '#');
        std::size_t at = 0;
        if (ParseInt(line, at, width))
            ParseInt(line, at, height);
        SkipSpace();
        std::string number;
        if (!m_In.AtEnd() && (Peek() == '+' || Peek() == '-'))
            number += static_cast<char>(m_In.ReadByte());
        // The digit cap keeps the string short; ParseInt bounds the value.
        while (!m_In.AtEnd() && Peek() >= '0' && Peek() <= '9' && number.size() < 16)
            number += static_cast<char>(m_In.ReadByte());
        std::size_t n = 0;
        ParseInt(number, n, maximum);
        m_In.ReadByte(); // one whitespace byte
    }

private:
    static bool IsSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
    // Reads the current byte without moving on; each caller checks AtEnd first.
    int Peek() const { return m_In.Data()[m_In.Tell()]; }
    void SkipSpace()
    {
        while (!m_In.AtEnd() && IsSpace(Peek()))
            m_In.ReadByte();
    }
    std::string ReadLine()
    {
        std::string line;
        // A line longer than 1023 characters is cut, and its remainder is read as the next line.
        while (!m_In.AtEnd() && line.size() < 1023) {
            char c = static_cast<char>(m_In.ReadByte());
            line += c;
            if (c == '\n')
                break;
        }
        return line;
    }
    // A decimal integer after optional blanks, as scanf's %d reads it.
    static bool ParseInt(const std::string& s, std::size_t& at, int& value)
    {
        while (at < s.size() && IsSpace(static_cast<unsigned char>(s[at])))
            ++at;
        bool negative = false;
        if (at < s.size() && (s[at] == '+' || s[at] == '-'))
            negative = s[at++] == '-';
        std::size_t start = at;
        long long v = 0;
        while (at < s.size() && s[at] >= '0' && s[at] <= '9') {
            // Growth stops once v reaches 100000000, so the int cannot overflow; the later digits
            // are still consumed. For example, "1234567890" yields 123456789.
            if (v < 100000000)
                v = v * 10 + (s[at] - '0');
            ++at;
        }
        // Without digits, value is left untouched.
        if (at == start)
            return false;
        value = static_cast<int>(negative ? -v : v);
        return true;
    }

    CByteReader& m_In;
};

} // namespace

CBfa::CBfa() : CFileItem(kBfa) {}

CBfaImage* CBfa::GetImage(int i) const { return m_Images.At<CBfaImage>(i); }

CBfa::~CBfa()
{
    ReleaseTreeEntry();
    m_Images.RemoveAll();
}

bool CBfa::Open(const std::string& path, CReport* report)
{
    if (!Load(path)) {
        if (report)
            report->Message("Failed to Open BFA file");
        return false;
    }
    return true;
}

bool CBfa::Load(const std::string& path, std::string* error)
{
    // The file's pages are read where they lie; the images copy what they
    // keep, or refer to the mapping when reading in place.
    auto file = std::make_shared<CMappedFile>();
    if (!file->Open(path, error))
        return false;
    std::shared_ptr<const std::uint8_t> source;
    // The aliasing constructor shares ownership of the CMappedFile but points at its bytes, so the
    // mapping lives while any image refers to it. Without in-place reading, source stays null and
    // the images copy.
    if (m_ReadInPlace)
        source = std::shared_ptr<const std::uint8_t>(file, file->Data());
    // Read's result is not returned. A short file still loads, and IsComplete tells that it was
    // cut.
    Read(file->Data(), file->Size(), source);
    return true;
}

bool CBfa::LoadFromBuffer(const std::vector<std::uint8_t>& data) { return LoadFromBuffer(data.data(), data.size()); }

bool CBfa::LoadFromBuffer(const std::uint8_t* data, std::size_t size) { return Read(data, size, nullptr); }

bool CBfa::Read(const std::uint8_t* data, std::size_t size, const std::shared_ptr<const std::uint8_t>& source)
{
    // Clears earlier images so that a reread replaces them rather than appending.
    m_Images.RemoveAll();
    CByteReader in(data, size);
    bool complete = in.Remaining() >= 6;
    m_ImageCount = in.ReadU16();
    m_HeaderWord = in.ReadU32();
    // Only as many 24-byte entries as the remaining bytes hold are taken. For example, a count of
    // 10 with 100 bytes left gives 4.
    std::size_t entries = in.FitCount(static_cast<std::size_t>(m_ImageCount), kDirectoryEntrySize);
    m_Directory = in.ReadVector(entries * kDirectoryEntrySize);
    if (entries < static_cast<std::size_t>(m_ImageCount))
        complete = false;
    m_Images.Reserve(entries);
    for (std::size_t i = 0; i < entries; ++i) {
        // An image needs at least its 16-byte header.
        if (in.Remaining() < 16) {
            complete = false;
            break;
        }
        const char* entry = reinterpret_cast<const char*>(m_Directory.data() + i * kDirectoryEntrySize);
        CBfaImage* image = new CBfaImage(CText::FromFixed(entry, kDirectoryEntrySize));
        bool whole = source ? image->Read(in, source) : image->Read(in);
        // A partly read image is still kept, with its rows trimmed by CBfaImage, and then reading
        // stops.
        m_Images.Add(image);
        if (!whole) {
            complete = false;
            break;
        }
    }
    // The counts describe what was read whole.
    m_ImageCount = m_Images.GetCount();
    // The directory is trimmed to the images held, so Serialize writes a matching count.
    m_Directory.resize(static_cast<std::size_t>(m_ImageCount) * kDirectoryEntrySize);
    m_Complete = complete;
    return complete;
}

std::vector<std::uint8_t> CBfa::Serialize() const
{
    CByteWriter out;
    // The size matches what Write emits: 16 header bytes, 4 per palette entry and 1 per pixel. For
    // example, one 8x8 image with 16 colours gives 6+24+16+64+64 = 174.
    std::size_t size = 6 + m_Directory.size();
    for (int i = 0; i < m_Images.GetCount(); ++i) {
        const CBfaImage* image = GetImage(i);
        size += 16 + 4 * static_cast<std::size_t>(image->m_PaletteCount) + image->PixelCount();
    }
    out.Reserve(size);
    // One directory entry per image held: the entry as read, or for an
    // image without one its name.
    const std::size_t count = static_cast<std::size_t>(m_Images.GetCount());
    out.WriteU16(static_cast<int>(count));
    out.WriteU32(m_HeaderWord);
    for (std::size_t i = 0; i < count; ++i) {
        // An image beyond the directory as read gets an entry made from its name. The name is cut
        // to 23 bytes so that a NUL always ends it.
        if ((i + 1) * kDirectoryEntrySize <= m_Directory.size()) {
            out.WriteBytes(m_Directory.data() + i * kDirectoryEntrySize, kDirectoryEntrySize);
        } else {
            char entry[kDirectoryEntrySize] = {0};
            const std::string& name = GetImage(static_cast<int>(i))->GetName();
            std::memcpy(entry, name.data(), std::min<std::size_t>(name.size(), kDirectoryEntrySize - 1));
            out.WriteBytes(entry, sizeof entry);
        }
    }
    std::ostream& log = CCoreServices::Out();
    for (int i = 0; i < m_Images.GetCount(); ++i) {
        const CBfaImage* image = GetImage(i);
        log << "Writing files " << i << " - " << image->GetName() << std::endl;
        image->Write(out);
    }
    return out.Take();
}

bool CBfa::Save(const std::string& path, std::string* error, CReport* report)
{
    std::string why;
    // The whole archive is serialised before anything is written.
    if (!CFileIO::WriteAtomic(path, Serialize(), &why)) {
        if (error)
            *error = why;
        // The reason goes to the report when one is given, and to the output window otherwise.
        if (report) {
            report->Message("Failed to Open BFA file\n" + why);
            report->Trace(why);
        } else {
            CCoreServices::Out() << why << std::endl;
        }
        return false;
    }
    return true;
}

void CBfa::FillTree(TreeEntry parent, ITreeSink& tree)
{
    // Drawing is suspended while entries are added, and turned back on after the last one.
    tree.SetRedraw(false);
    for (int i = 0; i < m_Images.GetCount(); ++i) {
        const CBfaImage* im = GetImage(i);
        tree.AddTreeEntry(parent,
                          CText::Format("Image[%d] %s (%d %d) %d %d %d %d %d", i, im->GetName().c_str(), im->m_Width,
                                        im->m_Height, static_cast<int>(im->m_Long0), im->m_Word8, im->m_Word10,
                                        im->m_Word12, im->m_PaletteCount),
                          4);
    }
    tree.SetRedraw(true);
}

CBfaImage* CBfa::FindImage(const std::string& name) const
{
    for (int i = 0; i < m_Images.GetCount(); ++i)
        if (CText::EqualsNoCase(GetImage(i)->GetName(), name))
            return GetImage(i);
    return nullptr;
}

std::string CBfa::PPMBase(const std::string& chosenPath)
{
    std::string name = CText::FileName(chosenPath);
    // The first full stop counts, so "tex.bfa.bak" gives "tex". A name without a full stop gives
    // an empty base, and the files become "_0.ppm" and so on.
    std::size_t dot = name.find('.');
    return dot == std::string::npos ? std::string() : name.substr(0, dot);
}

std::string CBfa::PPMName(const std::string& base, int index) { return base + "_" + std::to_string(index) + ".ppm"; }

std::string CBfa::PPMPath(const std::string& chosenPath, int index)
{
    // For example, "out/tex.ppm" and 2 give "out/tex_2.ppm".
    return Folder(chosenPath) + PPMName(PPMBase(chosenPath), index);
}

bool CBfa::ExportPPM(const std::string& chosenPath, const std::function<void(int, int)>& progress,
                     std::vector<std::string>* skipped)
{
    bool all = true;
    for (int i = 0; i < m_Images.GetCount(); ++i) {
        std::string path = PPMPath(chosenPath, i);
        CByteWriter out;
        GetImage(i)->WritePPM(out);
        std::string error;
        // A failed write skips that image rather than ending the export. progress is called for
        // skipped images too.
        if (!CFileIO::WriteAtomic(path, out.Data(), &error)) {
            const std::string line = "Skipped image " + std::to_string(i) + ": " + error;
            CCoreServices::Out() << line << std::endl;
            if (skipped)
                skipped->push_back(line);
            all = false;
        }
        if (progress)
            progress(i + 1, m_Images.GetCount());
    }
    return all;
}

std::string CBfa::ExportChoice(const std::string& chosenPath, int& index) const
{
    index = -1;
    const std::string name = CText::FileName(chosenPath);
    const std::string suffix = ".ppm";
    // The name must end in ".ppm" and have something before it.
    if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return chosenPath;
    const std::string stem = name.substr(0, name.size() - suffix.size());
    const std::size_t cut = stem.rfind('_');
    // The base must not be empty, and at most nine digits may follow the underscore, so i fits an
    // int.
    if (cut == std::string::npos || cut == 0 || cut + 1 >= stem.size() || stem.size() - cut > 10)
        return chosenPath;
    const std::string base = stem.substr(0, cut);
    // A base containing a full stop cannot be one that PPMBase produced.
    if (base.find('.') != std::string::npos)
        return chosenPath;
    int i = 0;
    for (std::size_t k = cut + 1; k < stem.size(); ++k) {
        if (stem[k] < '0' || stem[k] > '9')
            return chosenPath;
        i = i * 10 + (stem[k] - '0');
    }
    // The written form of the number only: "tex_01.ppm" is no export's.
    if (PPMName(base, i) != name || i >= m_Images.GetCount())
        return chosenPath;
    const std::string folder = Folder(chosenPath);
    // Every image's file must be beside it; otherwise the pick is treated as a single unrelated
    // file. For example, "out/tex_3.ppm" with an archive of five images and tex_0 to tex_4 present
    // gives index 3 and "out/tex.ppm".
    for (int j = 0; j < m_Images.GetCount(); ++j)
        if (!CFileIO::Exists(folder + PPMName(base, j)))
            return chosenPath;
    index = i;
    return folder + base + suffix;
}

CBfa::ImportChoice CBfa::ChooseImport(const std::string& chosenPath) const
{
    // A file of an earlier export stands for that export: its line is the
    // one offered.
    ImportChoice choice;
    choice.path = ExportChoice(chosenPath, choice.initial);
    // The names come from the resolved path, so picking "tex_3.ppm" still lists tex_0.ppm,
    // tex_1.ppm and so on, whereas "foo.ppm" lists foo_0.ppm with initial -1.
    const std::string base = PPMBase(choice.path);
    choice.names.reserve(static_cast<std::size_t>(m_Images.GetCount()));
    for (int i = 0; i < m_Images.GetCount(); ++i)
        choice.names.push_back(PPMName(base, i));
    return choice;
}

bool CBfa::ImportPPMImage(const std::string& chosenPath, int index, bool resetPalette, CReport* report)
{
    // An out-of-range index fails without any message.
    CBfaImage* image = index >= 0 && index < m_Images.GetCount() ? GetImage(index) : nullptr;
    if (!image)
        return false;
    CReport ignored;
    // Without a caller's report, messages go to a local one and are dropped.
    CReport& said = report ? *report : ignored;
    // The file read is base_index.ppm beside the pick, not the picked file itself.
    std::string path = PPMPath(chosenPath, index);
    std::vector<std::uint8_t> data;
    if (!CFileIO::ReadAll(path, data)) {
        said.Message(CText::Format("Can't find Image %s", path.c_str()));
        return false;
    }
    CByteReader in(data);
    std::string magic;
    int width = -1, height = -1, maximum = -1;
    CPPMHeaderParser(in).Parse(magic, width, height, maximum);
    CCoreServices::Out() << "Importing files " << index << " - " << path << std::endl;

    // Nothing changes, not even the palette, unless the whole picture fits.
    const std::size_t need = static_cast<std::size_t>(image->m_Width) * static_cast<std::size_t>(image->m_Height) * 3;
    if (magic != "P6") {
        said.Message(CText::Format("Bad Image type in %s", path.c_str()));
        return false;
    }
    // The pixel data must hold three bytes for each pixel, so ReadPPMPixels never reads past the
    // end.
    if (width != image->m_Width || height != image->m_Height || in.Remaining() < need) {
        said.Message(CText::Format("Bad Image size in %s", path.c_str()));
        return false;
    }
    if (maximum != 255) {
        said.Message(CText::Format("Bad Image maximum value in %s", path.c_str()));
        return false;
    }
    // The palette is reset before reading, so FindOrAddColour can reuse all of its entries.
    if (resetPalette)
        image->ResetPalette();
    image->ReadPPMPixels(in);
    return true;
}

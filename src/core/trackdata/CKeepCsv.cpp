/*
 * Build turns a keep's five AI lines and its AI items into CSV text in memory, one row per section
 * index, and Export writes that text to a file with CFileIO::WriteAtomic. The row count is the
 * smallest of the AI section count, each line's point count and the item count, so every row reads
 * only points and items that exist. Numbers are formatted with std::to_chars, so the output does
 * not depend on the locale. On failure Export gives the reason to the caller's error string, and
 * either to the report or, without one, to the core output stream.
 */
#include "CKeepCsv.h"

#include "CAIItem.h"
#include "CBfpKeep.h"
#include "CCoreServices.h"
#include "CFileIO.h"
#include "CWall.h"
#include "CReport.h"

#include <algorithm>
#include <charconv>
#include <ostream>
#include <vector>

namespace {
// "%f" without the locale: the decimal separator is always a full stop.
void AppendFixed(std::string& out, double v)
{
    // Fixed notation with 6 decimals needs at most about 317 characters for the largest double
    // (309 digits, sign, point, decimals), so 400 always fits.
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
    out.append(buf, r.ptr);
}

void AppendInt(std::string& out, long long v)
{
    // The longest long long, with its sign, is 20 characters.
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}
} // namespace

std::string CKeepCsv::Build(const CBfpKeep& keep)
{
    std::string out;
    // Without AI lines the text is empty, and Export still writes it as an empty file.
    if (!keep.HasAILines())
        return out;
    int rows = keep.GetAISectionCount();
    const CWall* lines[CBfpKeep::kAILineCount];
    for (int j = 0; j < CBfpKeep::kAILineCount; ++j) {
        lines[j] = keep.GetLine(j);
        // A missing line makes rows 0, so the loop below never dereferences a null line.
        rows = std::min(rows, lines[j] ? lines[j]->GetCount() : 0);
    }
    rows = std::min(rows, keep.m_AIItems.GetCount());
    // Only a size hint of about 200 characters a row; a longer row just grows the string.
    out.reserve(static_cast<std::size_t>(rows) * 200);
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < CBfpKeep::kAILineCount; ++j) {
            const CVertex* p = lines[j]->m_Points.At<CVertex>(i);
            if (j > 0)
                out += ',';
            AppendFixed(out, p->m_X);
            out += ',';
            AppendFixed(out, p->m_Y);
        }
        out += ',';
        const CAIItem* item = keep.m_AIItems.At<CAIItem>(i);
        // Each byte is followed by a comma, so a row reads x0,y0,...,x4,y4,b0,b1,b2,b3,value.
        for (std::uint8_t b : item->m_Bytes) {
            AppendInt(out, b);
            out += ',';
        }
        // The value is written as a signed 32-bit number, whatever its stored type.
        AppendInt(out, static_cast<std::int32_t>(item->m_Value));
        out += '\n';
    }
    return out;
}

bool CKeepCsv::Export(const CBfpKeep& keep, const std::string& path, std::string* error, CReport* report)
{
    std::string text = Build(keep);
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    std::string why;
    // The whole text is built first; on failure why holds the reason.
    if (!CFileIO::WriteAtomic(path, bytes, &why)) {
        if (error)
            *error = why;
        if (report) {
            report->Message("Cannot Open CSV file");
            report->Trace(why);
        } else {
            // With no report, the reason goes to the core output stream.
            CCoreServices::Out() << why << std::endl;
        }
        return false;
    }
    return true;
}

#include "CJsonObject.h"

#include <cstdio>

namespace {

// Length of the UTF-8 sequence at text[i], 0 when it is not a valid one
// (overlong forms, surrogates and values past U+10FFFF included).
std::size_t Utf8Length(const std::string& text, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = byte(i);
    std::size_t n = 0;
    unsigned long cp = 0;
    if (c < 0x80)
        return 1;
    // Lead bytes C0 and C1 are left out because they could only start overlong two-byte forms; F5
    // and above would go past U+10FFFF.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the string is invalid.
    if (i + n > text.size())
        return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // Example: E0 80 80 decodes to 0 with n = 3, which is below 0x800, so it is overlong and
    // rejected.
    const bool overlong = (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000);
    const bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
    if (overlong || surrogate || cp > 0x10FFFF)
        return 0;
    return n;
}

} // namespace

std::string CJsonObject::Quote(const std::string& value)
{
    std::string out = "\"";
    for (std::size_t i = 0; i < value.size();) {
        const unsigned char c = static_cast<unsigned char>(value[i]);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else if (c >= 0x80) {
                const std::size_t n = Utf8Length(value, i);
                if (n == 0) {
                    out += "\\ufffd";
                    ++i;
                    continue;
                }
                out.append(value, i, n);
                i += n;
                continue;
            } else {
                out += static_cast<char>(c);
            }
        }
        ++i;
    }
    return out + "\"";
}

CJsonObject& CJsonObject::AddRaw(const std::string& key, const std::string& json)
{
    // The separator goes before every member except the first, which keeps the members valid
    // inside the braces.
    if (!m_Members.empty())
        m_Members += ", ";
    m_Members += Quote(key) + ": " + json;
    return *this;
}

CJsonObject& CJsonObject::Add(const std::string& key, const std::string& value) { return AddRaw(key, Quote(value)); }

CJsonObject& CJsonObject::Add(const std::string& key, long long value) { return AddRaw(key, std::to_string(value)); }

CJsonObject& CJsonObject::Add(const std::string& key, bool value) { return AddRaw(key, value ? "true" : "false"); }

CJsonObject& CJsonObject::Add(const std::string& key, const std::vector<std::string>& values)
{
    std::string list = "[";
    for (std::size_t i = 0; i < values.size(); ++i)
        list += (i ? ", " : "") + Quote(values[i]);
    return AddRaw(key, list + "]");
}

CJsonObject& CJsonObject::Add(const std::string& key, const CJsonObject& object) { return AddRaw(key, object.Text()); }

std::string CJsonObject::Text() const { return "{" + m_Members + "}"; }

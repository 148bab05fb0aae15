/*
 * Byte-wise string helpers; the case functions pass each char through unsigned char, because
 * tolower on a negative value is undefined.
 */
#include "CText.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <vector>

std::string CText::Format(const char* fmt, ...)
{
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    if (n < 0)
        return std::string();
    // vsnprintf returns the full length needed; under 512 the text fit, otherwise it is formatted
    // again into n plus one bytes, so a 600-character result uses a 601-byte buffer.
    if (static_cast<std::size_t>(n) < sizeof buf)
        return std::string(buf, static_cast<std::size_t>(n));
    std::vector<char> big(static_cast<std::size_t>(n) + 1);
    // The argument list is restarted because the first vsnprintf consumed it.
    va_start(ap, fmt);
    std::vsnprintf(big.data(), big.size(), fmt, ap);
    va_end(ap);
    return std::string(big.data(), static_cast<std::size_t>(n));
}

std::string CText::FromFixed(const char* bytes, std::size_t n)
{
    std::size_t len = 0;
    // Without a NUL in the first n bytes, all n bytes are taken.
    while (len < n && bytes[len] != '\0')
        ++len;
    return std::string(bytes, len);
}

bool CText::EqualsNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string CText::ToLower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string CText::FileName(const std::string& path)
{
    std::size_t cut = path.find_last_of("/\\");
    // A path ending in a separator gives an empty name.
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

#pragma once

#include <cstddef>
#include <string>

// Small text helpers.
class CText {
public:
    // printf-style formatting into a string.
    static std::string Format(const char* fmt, ...)
#if defined(__MINGW32__)
        __attribute__((format(gnu_printf, 1, 2))) // C99's printf, as the build asks for
#elif defined(__GNUC__)
        __attribute__((format(printf, 1, 2)))
#endif
        ;
    // Text of a fixed-size name field: up to the first NUL within n bytes.
    static std::string FromFixed(const char* bytes, std::size_t n);
    static bool EqualsNoCase(const std::string& a, const std::string& b);
    static std::string ToLower(std::string s);
    // The file name part of path (after the last '/' or '\').
    static std::string FileName(const std::string& path);
};

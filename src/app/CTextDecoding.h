#pragma once

#include <QString>

#include <string>

// The text of the core's lines (tree texts, output window): UTF-8 where it
// is valid UTF-8 (paths, the program's own texts), else one character per
// byte (Latin-1: the 8-bit names inside the game's files). Plain ASCII reads
// the same either way.
class CTextDecoding {
public:
    static QString FromBytes(const char* data, int size);
    static QString FromBytes(const std::string& text) { return FromBytes(text.data(), static_cast<int>(text.size())); }
};

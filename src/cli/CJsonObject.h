#pragma once

#include <string>
#include <vector>

// A JSON object built key by key, for the tool's machine-readable output
// (--json). Keys keep the order they were added in. Text that is not valid
// UTF-8 (a file name in another encoding) is written with U+FFFD for each
// byte that does not fit, so the output always parses.
class CJsonObject {
public:
    CJsonObject& Add(const std::string& key, const std::string& value);
    CJsonObject& Add(const std::string& key, const char* value) { return Add(key, std::string(value)); }
    CJsonObject& Add(const std::string& key, long long value);
    CJsonObject& Add(const std::string& key, int value) { return Add(key, static_cast<long long>(value)); }
    CJsonObject& Add(const std::string& key, bool value);
    CJsonObject& Add(const std::string& key, const std::vector<std::string>& values);
    CJsonObject& Add(const std::string& key, const CJsonObject& object);

    // The object as one line of JSON.
    std::string Text() const;

    // value as a JSON string, quotes included.
    static std::string Quote(const std::string& value);

private:
    CJsonObject& AddRaw(const std::string& key, const std::string& json);

    std::string m_Members;
};

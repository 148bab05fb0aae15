#pragma once

#include <string>

// The per-user settings store: sections of integer and string values.
class ISettingsStore {
public:
    virtual ~ISettingsStore() = default;

    virtual int GetInt(const std::string& section, const std::string& key, int defaultValue) = 0;
    virtual void WriteInt(const std::string& section, const std::string& key, int value) = 0;
    virtual std::string GetString(const std::string& section, const std::string& key,
                                  const std::string& defaultValue) = 0;
    virtual void WriteString(const std::string& section, const std::string& key, const std::string& value) = 0;

    // An integer flag is true only when the stored value is exactly 1.
    bool GetFlag(const std::string& section, const std::string& key, bool defaultValue)
    {
        return GetInt(section, key, defaultValue ? 1 : 0) == 1;
    }
    void WriteFlag(const std::string& section, const std::string& key, bool value)
    {
        WriteInt(section, key, value ? 1 : 0);
    }
};

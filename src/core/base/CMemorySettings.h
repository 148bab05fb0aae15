/*
 * Declares an ISettingsStore that forgets everything when destroyed, adding Has and Clear beyond
 * the interface so callers can check what was written and start over.
 */
#pragma once

#include "ISettingsStore.h"

#include <map>
#include <string>
#include <utility>

// Settings kept in memory only: the command-line tool's defaults and tests.
class CMemorySettings : public ISettingsStore {
public:
    int GetInt(const std::string& section, const std::string& key, int defaultValue) override;
    void WriteInt(const std::string& section, const std::string& key, int value) override;
    std::string GetString(const std::string& section, const std::string& key, const std::string& defaultValue) override;
    void WriteString(const std::string& section, const std::string& key, const std::string& value) override;

    bool Has(const std::string& section, const std::string& key) const;
    void Clear();

private:
    // Lookups are exact and case-sensitive, because std::string comparison orders the key pairs.
    std::map<std::pair<std::string, std::string>, int> m_Ints;
    std::map<std::pair<std::string, std::string>, std::string> m_Strings;
};

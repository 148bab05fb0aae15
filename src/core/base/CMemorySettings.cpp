/*
 * Keeps integer and string settings in two separate maps keyed by section and key, so a value
 * written with WriteInt is invisible to GetString, and the reverse.
 */
#include "CMemorySettings.h"

int CMemorySettings::GetInt(const std::string& section, const std::string& key, int defaultValue)
{
    auto it = m_Ints.find({section, key});
    return it == m_Ints.end() ? defaultValue : it->second;
}

void CMemorySettings::WriteInt(const std::string& section, const std::string& key, int value)
{
    // Overwrites any earlier integer stored under the same section and key.
    m_Ints[{section, key}] = value;
}

std::string CMemorySettings::GetString(const std::string& section, const std::string& key,
                                       const std::string& defaultValue)
{
    auto it = m_Strings.find({section, key});
    return it == m_Strings.end() ? defaultValue : it->second;
}

void CMemorySettings::WriteString(const std::string& section, const std::string& key, const std::string& value)
{
    m_Strings[{section, key}] = value;
}

bool CMemorySettings::Has(const std::string& section, const std::string& key) const
{
    // True when either map holds the pair, whichever type was written.
    return m_Ints.count({section, key}) != 0 || m_Strings.count({section, key}) != 0;
}

void CMemorySettings::Clear()
{
    m_Ints.clear();
    m_Strings.clear();
}

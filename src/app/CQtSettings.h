#pragma once

#include "ISettingsStore.h"

#include <QSettings>

// The per-user settings store: QSettings under the organisation
// "RuvedAdoravAdozavud" and the application "ZelkaEditor"; a section is a group.
class CQtSettings : public ISettingsStore {
public:
    CQtSettings();

    int GetInt(const std::string& section, const std::string& key, int defaultValue) override;
    void WriteInt(const std::string& section, const std::string& key, int value) override;
    std::string GetString(const std::string& section, const std::string& key, const std::string& defaultValue) override;
    void WriteString(const std::string& section, const std::string& key, const std::string& value) override;

    QSettings& Store() { return m_Settings; }

    // The game's machine-wide "GameDirectory" value (system scope
    // "Quillfern"/"Zelka"); empty when there is none.
    static QString MachineGameDirectory();

private:
    static QString Key(const std::string& section, const std::string& key);
    QSettings m_Settings;
};

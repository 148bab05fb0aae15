#pragma once

#include "ISettingsStore.h"

#include <QSettings>

#include <memory>

class QTemporaryDir;

// The per-user settings store: QSettings under the organisation
// "RuvedAdoravAdozavud" and the application "ZelkaEditor"; a section is a group.
class CQtSettings : public ISettingsStore {
public:
    CQtSettings();
    ~CQtSettings() override;

    // From now on the store is a copy of the user's settings that lives as
    // long as this object: what the run writes (recent files, window
    // layout, folders) is read back by it and then dropped. A scripted run
    // (--screenshot) changes no setting of the user's.
    void KeepWritesToThisRun();

    int GetInt(const std::string& section, const std::string& key, int defaultValue) override;
    void WriteInt(const std::string& section, const std::string& key, int value) override;
    std::string GetString(const std::string& section, const std::string& key, const std::string& defaultValue) override;
    void WriteString(const std::string& section, const std::string& key, const std::string& value) override;

    QSettings& Store() { return *m_Settings; }

    // The game's machine-wide "GameDirectory" value (system scope
    // "Quillfern"/"Zelka"); empty when there is none.
    static QString MachineGameDirectory();

private:
    static QString Key(const std::string& section, const std::string& key);
    std::unique_ptr<QTemporaryDir> m_Scratch;
    std::unique_ptr<QSettings> m_Settings;
};

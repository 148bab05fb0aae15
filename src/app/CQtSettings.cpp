#include "CQtSettings.h"

CQtSettings::CQtSettings() : m_Settings(QSettings::UserScope, "RuvedAdoravAdozavud", "ZelkaEditor") {}

QString CQtSettings::Key(const std::string& section, const std::string& key)
{
    return QString::fromStdString(section) + "/" + QString::fromStdString(key);
}

int CQtSettings::GetInt(const std::string& section, const std::string& key, int defaultValue)
{
    bool ok = false;
    int v = m_Settings.value(Key(section, key), defaultValue).toInt(&ok);
    return ok ? v : defaultValue;
}

void CQtSettings::WriteInt(const std::string& section, const std::string& key, int value)
{
    m_Settings.setValue(Key(section, key), value);
}

std::string CQtSettings::GetString(const std::string& section, const std::string& key, const std::string& defaultValue)
{
    return m_Settings.value(Key(section, key), QString::fromStdString(defaultValue)).toString().toStdString();
}

void CQtSettings::WriteString(const std::string& section, const std::string& key, const std::string& value)
{
    m_Settings.setValue(Key(section, key), QString::fromStdString(value));
}

QString CQtSettings::MachineGameDirectory()
{
    QSettings machine(QSettings::SystemScope, "Quillfern", "Zelka");
    return machine.value("GameDirectory").toString();
}

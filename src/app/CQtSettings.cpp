/*
 * Backs the editor's settings interface with QSettings, where each section and key pair becomes
 * one "section/key" path in the per-user store. KeepWritesToThisRun swaps that store for an INI
 * copy inside a temporary directory, so every later get and write through the same calls goes to
 * the copy. MachineGameDirectory reads a separate system-scope store and never touches the
 * per-user one.
 */
#include "CQtSettings.h"

#include <QTemporaryDir>

CQtSettings::CQtSettings()
    : m_Settings(std::make_unique<QSettings>(QSettings::UserScope, "RuvedAdoravAdozavud", "ZelkaEditor"))
{
}

CQtSettings::~CQtSettings() = default;

void CQtSettings::KeepWritesToThisRun()
{
    // A second call returns here, so the copy is never rebuilt over what the run has already
    // written to it.
    if (m_Scratch)
        return;
    m_Scratch = std::make_unique<QTemporaryDir>();
    // The INI file sits inside m_Scratch, which is removed together with this object, and the
    // run's writes go with it.
    auto copy = std::make_unique<QSettings>(m_Scratch->filePath("ZelkaEditor.ini"), QSettings::IniFormat);
    for (const QString& key : m_Settings->allKeys())
        copy->setValue(key, m_Settings->value(key));
    m_Settings = std::move(copy);
}

QString CQtSettings::Key(const std::string& section, const std::string& key)
{
    return QString::fromStdString(section) + "/" + QString::fromStdString(key);
}

int CQtSettings::GetInt(const std::string& section, const std::string& key, int defaultValue)
{
    bool ok = false;
    // A stored value that does not convert, such as "abc", leaves ok false, so the caller's
    // default comes back instead of the 0 that toInt gives.
    int v = m_Settings->value(Key(section, key), defaultValue).toInt(&ok);
    return ok ? v : defaultValue;
}

void CQtSettings::WriteInt(const std::string& section, const std::string& key, int value)
{
    m_Settings->setValue(Key(section, key), value);
}

std::string CQtSettings::GetString(const std::string& section, const std::string& key, const std::string& defaultValue)
{
    return m_Settings->value(Key(section, key), QString::fromStdString(defaultValue)).toString().toStdString();
}

void CQtSettings::WriteString(const std::string& section, const std::string& key, const std::string& value)
{
    m_Settings->setValue(Key(section, key), QString::fromStdString(value));
}

QString CQtSettings::MachineGameDirectory()
{
    QSettings machine(QSettings::SystemScope, "Quillfern", "Zelka");
    QString value = machine.value("GameDirectory").toString();
#if defined(Q_OS_WIN)
    // The game's setup is a 32-bit program: on 64-bit Windows its key is in
    // the registry's 32-bit view (below WOW6432Node).
    if (value.isEmpty()) {
        QSettings machine32(QSettings::Registry32Format, QSettings::SystemScope, "Quillfern", "Zelka");
        value = machine32.value("GameDirectory").toString();
    }
#endif
    return value;
}

/*
 * Reads and writes the app's persistent preferences through its CQtSettings: the game directory,
 * the autosave interval and the recent-file list. GetGameDirectory resolves the directory in a
 * fixed order (command-line override, stored "ZelkaLocation", then the machine-wide value cut to
 * its parent folder), and GameFolder builds folder paths on it. The recent files live under
 * "Recent File List" as File1 to File4, newest first, with native separators.
 */
#include "CZelkaEditorApp.h"

#include "CAutosave.h"
#include "CAutosaveDialog.h"
#include "CCoreServices.h"
#include "CEditorPrompts.h"
#include "CDialogRunner.h"
#include "CMainFrame.h"
#include "CPathResolver.h"
#include "CQtSettings.h"
#include "IPrompts.h"

#include <QDir>
#include <QFileDialog>

#include <algorithm>
#include <iostream>

// The application's settings: the game directory, autosave and the recent
// files.

namespace {
// Length of the recent-file list, hence keys File1 to File4.
const int kRecentFiles = 4;
} // namespace

QString CZelkaEditorApp::GameFolder(std::string (*where)(const std::string& dir)) const
{
    const std::string dir = GetGameDirectory();
    if (dir.empty())
        return QString();
    // where turns the game directory into one of its folders, and CPathResolver::Map maps that
    // path to this system.
    return QString::fromStdString(CPathResolver::Map(where(dir)));
}

QString CZelkaEditorApp::CutAtLastSeparator(const QString& value)
{
    // Example: "C:\Games\Zelka\zelka.exe" gives "C:\Games\Zelka", and elsewhere "/opt/zelka/bin"
    // gives "/opt/zelka"; a value with no separator, or with its only separator at index 0, gives
    // an empty string.
    int at = static_cast<int>(value.lastIndexOf('\\'));
#ifndef _WIN32
    // Where '/' separates folders it counts as well.
    at = std::max(at, static_cast<int>(value.lastIndexOf('/')));
#endif
    if (at < 0)
        return QString();
    return value.left(at);
}

std::string CZelkaEditorApp::GetGameDirectory() const
{
    if (!m_GameDirOverride.isEmpty())
        return m_GameDirOverride.toStdString();
    std::string stored = m_Settings->GetString("Preferences", "ZelkaLocation", "");
    // An empty stored value counts as unset.
    if (!stored.empty())
        return stored;
    // Only the machine-wide value is cut; the override and the stored value are used whole.
    QString machine = CQtSettings::MachineGameDirectory();
    if (machine.isEmpty())
        return std::string();
    return CutAtLastSeparator(machine).toStdString();
}

QSettings* CZelkaEditorApp::SettingsStore() const { return &m_Settings->Store(); }

void CZelkaEditorApp::OnEditZelkaLocation()
{
    QFileDialog browser(nullptr, "Select Zelka Location");
    browser.setFileMode(QFileDialog::Directory);
    browser.setOption(QFileDialog::ShowDirsOnly, true);
    // A cancel and an accepted dialog with no selection both reach SetZelkaLocation, which tells
    // them apart by its flag; neither changes the stored value.
    if (CDialogRunner::Exec(browser) != QDialog::Accepted) {
        SetZelkaLocation(QString(), true);
        return;
    }
    SetZelkaLocation(browser.selectedFiles().value(0), false);
}

void CZelkaEditorApp::SetZelkaLocation(const QString& dir, bool cancelled)
{
    if (cancelled) {
        CEditorPrompts::Get().Message("Failed to find Zelka directory");
        return;
    }
    if (dir.isEmpty()) {
        CEditorPrompts::Get().Message("Failed to Locate Zelka directory");
        return;
    }
    // Stored with native separators, so backslashes on Windows.
    m_Settings->WriteString("Preferences", "ZelkaLocation", QDir::toNativeSeparators(dir).toStdString());
}

int CZelkaEditorApp::AutosaveSeconds() const
{
    // A missing value gives CAutosave's default, and a negative stored value reads as 0, which is
    // off.
    return std::max(0, m_Settings->GetInt("Preferences", "AutosaveSeconds", CAutosave::kDefaultSeconds));
}

void CZelkaEditorApp::SetAutosaveSeconds(int seconds)
{
    // Negative input is clamped to 0; the value is stored even when no autosave runs in this run.
    seconds = std::max(0, seconds);
    m_Settings->WriteInt("Preferences", "AutosaveSeconds", seconds);
    if (m_Autosave)
        m_Autosave->SetInterval(seconds);
    if (seconds == 0)
        std::cerr << "Autosave is off: unsaved changes are not kept for recovery." << std::endl;
    else
        std::cerr << "Autosave every " << seconds << " seconds." << std::endl;
    if (!m_Autosave)
        std::cerr << "(No autosave in this run: the recovery folder could not be used.)" << std::endl;
}

void CZelkaEditorApp::OnAutosave()
{
    CAutosaveDialog dialog(m_MainFrame);
    // Starts from the running interval when autosave runs, else from the stored setting.
    dialog.SetSeconds(m_Autosave ? m_Autosave->Interval() : AutosaveSeconds());
    if (CDialogRunner::Exec(dialog) != QDialog::Accepted)
        return;
    SetAutosaveSeconds(dialog.m_Seconds);
}

QStringList CZelkaEditorApp::RecentFiles() const
{
    QStringList files;
    // Empty slots are skipped, so the list may hold fewer than four entries.
    for (int i = 1; i <= kRecentFiles; ++i) {
        QString f = m_Settings->Store().value(QString("Recent File List/File%1").arg(i)).toString();
        // Entries of older versions may have '/' on Windows.
        if (!f.isEmpty())
            files << QDir::toNativeSeparators(f);
    }
    return files;
}

void CZelkaEditorApp::AddRecentFile(const QString& given)
{
    const QString path = QDir::toNativeSeparators(given);
    QStringList files = RecentFiles();
    // Example: adding C to A,B,C,D gives C,A,B,D; adding E to A,B,C,D gives E,A,B,C, as D drops
    // off the end.
    files.removeAll(path);
    files.prepend(path);
    while (files.size() > kRecentFiles)
        files.removeLast();
    // Slots past the list's end are removed so older entries do not linger.
    for (int i = 1; i <= kRecentFiles; ++i) {
        QString key = QString("Recent File List/File%1").arg(i);
        if (i <= files.size())
            m_Settings->Store().setValue(key, files[i - 1]);
        else
            m_Settings->Store().remove(key);
    }
    if (m_MainFrame)
        m_MainFrame->UpdateRecentFiles();
}

#include "CFileDialogs.h"

#include "CCoreServices.h"
#include "CDialogRunner.h"
#include "ISettingsStore.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {
const char* const kSection = "Folders";

bool IsFolder(const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

QString Run(QWidget* parent, const QString& caption, const QString& initialName, const QString& defaultSuffix,
            const QString& filter, bool save, const CFileDialogs::Place& place)
{
    QFileDialog dialog(parent, caption);
#if !defined(Q_OS_WIN)
    // Qt's own dialog, the same on every desktop (and under Xvfb).
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
#endif
    // On Windows the system's dialog comes up (Explorer's places, file
    // types and previews), as in every Windows program; scripted runs
    // answer it through the dialog runner before it is shown.
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // A name that does not exist is handed on too: the commands say what
    // they cannot find (the PPM import takes a base name whose files are
    // base_0.ppm and on).
    dialog.setFileMode(place.existing ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !save);
    dialog.setDefaultSuffix(defaultSuffix);
    if (!filter.isEmpty()) {
        QStringList filters = filter.split(QStringLiteral(";;"));
        if (!filters.contains(QStringLiteral("All Files (*)")))
            filters << QStringLiteral("All Files (*)");
        dialog.setNameFilters(filters);
    }
    const QString start = CFileDialogs::StartFolder(initialName, place);
    if (!start.isEmpty())
        dialog.setDirectory(start);
    // A pattern as the initial name ("*.lap") is what the filter shows
    // already; only a real name is put into the name field.
    const QString name = QFileInfo(initialName).fileName();
    if (!name.isEmpty() && !name.contains('*'))
        dialog.selectFile(name);
    if (CDialogRunner::Exec(dialog) != QDialog::Accepted)
        return QString();
    // Paths as the system writes them (on Windows with backslashes): they
    // are shown in messages, the tree and the recent files, and stored.
    const QString chosen = QDir::toNativeSeparators(dialog.selectedFiles().value(0));
    if (!place.key.isEmpty() && !chosen.isEmpty())
        CCoreServices::Settings().WriteString(kSection, place.key.toStdString(),
                                              QDir::toNativeSeparators(QFileInfo(chosen).absolutePath()).toStdString());
    return chosen;
}
} // namespace

QString CFileDialogs::LastFolder(const QString& key)
{
    if (key.isEmpty())
        return QString();
    return QString::fromStdString(CCoreServices::Settings().GetString(kSection, key.toStdString(), ""));
}

QString CFileDialogs::StartFolder(const QString& initialName, const Place& place)
{
    // A proposed file with its folder (Save As of a document) starts there.
    if (!initialName.isEmpty() && QFileInfo(initialName).isAbsolute() && IsFolder(QFileInfo(initialName).path()))
        return QFileInfo(initialName).path();
    if (IsFolder(place.folder))
        return place.folder;
    const QString last = LastFolder(place.key);
    if (IsFolder(last))
        return last;
    if (IsFolder(place.fallback))
        return place.fallback;
    return QString();
}

QString CFileDialogs::Open(QWidget* parent, const QString& caption, const QString& initialName,
                           const QString& defaultSuffix, const QString& filter, const Place& place)
{
    return Run(parent, caption, initialName, defaultSuffix, filter, false, place);
}

QString CFileDialogs::Save(QWidget* parent, const QString& caption, const QString& initialName,
                           const QString& defaultSuffix, const QString& filter, const Place& place)
{
    return Run(parent, caption, initialName, defaultSuffix, filter, true, place);
}

QString CFileDialogs::Open(QWidget* parent, const QString& caption, const QString& initialName,
                           const QString& defaultSuffix, const QString& filter)
{
    return Run(parent, caption, initialName, defaultSuffix, filter, false, Place());
}

QString CFileDialogs::Save(QWidget* parent, const QString& caption, const QString& initialName,
                           const QString& defaultSuffix, const QString& filter)
{
    return Run(parent, caption, initialName, defaultSuffix, filter, true, Place());
}

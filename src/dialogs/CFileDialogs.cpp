#include "CFileDialogs.h"

#include "CDialogRunner.h"

#include <QFileDialog>

namespace {
QString Run(QWidget* parent, const QString& caption, const QString& initialName, const QString& defaultSuffix,
            const QString& filter, bool save)
{
    QFileDialog dialog(parent, caption);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // A name that does not exist is handed on too: the commands say what
    // they cannot find (the PPM import takes a base name whose files are
    // base_0.ppm and on).
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !save);
    dialog.setDefaultSuffix(defaultSuffix);
    if (!filter.isEmpty())
        dialog.setNameFilters({filter, QStringLiteral("All Files (*)")});
    // A pattern as the initial name ("*.lap") is what the filter shows
    // already; only a real name is put into the name field.
    if (!initialName.isEmpty() && !initialName.contains('*'))
        dialog.selectFile(initialName);
    if (CDialogRunner::Exec(dialog) != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}
} // namespace

QString CFileDialogs::Open(QWidget* parent, const QString& caption, const QString& initialName,
                           const QString& defaultSuffix, const QString& filter)
{
    return Run(parent, caption, initialName, defaultSuffix, filter, false);
}

QString CFileDialogs::Save(QWidget* parent, const QString& caption, const QString& initialName,
                           const QString& defaultSuffix, const QString& filter)
{
    return Run(parent, caption, initialName, defaultSuffix, filter, true);
}

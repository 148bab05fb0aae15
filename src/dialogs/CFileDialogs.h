#pragma once

#include <QString>

class QWidget;

// The editor's file-open and file-save dialogs. They run through
// CDialogRunner, so tests answer them like any other dialog (select a file
// and accept, or reject).
class CFileDialogs {
public:
    // filter is in the dialog's own form ("Zelka Lap Files (*.lap)");
    // defaultSuffix is added to a typed name without one. The name need not
    // exist. Empty on cancel.
    static QString Open(QWidget* parent, const QString& caption, const QString& initialName,
                        const QString& defaultSuffix, const QString& filter);
    // Asks before replacing an existing file. Empty on cancel.
    static QString Save(QWidget* parent, const QString& caption, const QString& initialName,
                        const QString& defaultSuffix, const QString& filter);
};

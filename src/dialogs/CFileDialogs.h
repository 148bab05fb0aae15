#pragma once

#include <QString>

class QWidget;

// The editor's file-open and file-save dialogs. They run through
// CDialogRunner, so tests answer them like any other dialog (select a file
// and accept, or reject).
class CFileDialogs {
public:
    // Where a dialog starts. A dialog with a key starts in the folder it was
    // last used in (kept per key in the settings store, section "Folders");
    // folder, when it exists, comes first (the game's own folder for the
    // files asked for), fallback is for a dialog never used before.
    struct Place {
        QString key;
        QString folder;
        QString fallback;
        // Only an existing file can be chosen.
        bool existing = false;
    };

    // filter is in the dialog's own form ("Zelka Lap Files (*.lap)"; several
    // separated by ";;"); defaultSuffix is added to a typed name without
    // one. The name need not exist unless place says so. An initialName
    // with a folder starts the dialog in that folder. Empty on cancel.
    static QString Open(QWidget* parent, const QString& caption, const QString& initialName,
                        const QString& defaultSuffix, const QString& filter, const Place& place);
    static QString Open(QWidget* parent, const QString& caption, const QString& initialName,
                        const QString& defaultSuffix, const QString& filter);
    // Asks before replacing an existing file. Empty on cancel.
    static QString Save(QWidget* parent, const QString& caption, const QString& initialName,
                        const QString& defaultSuffix, const QString& filter, const Place& place);
    static QString Save(QWidget* parent, const QString& caption, const QString& initialName,
                        const QString& defaultSuffix, const QString& filter);

    // The folder the dialog of that key was last used in; empty when none.
    static QString LastFolder(const QString& key);
    // The folder the dialog starts in for place and initialName.
    static QString StartFolder(const QString& initialName, const Place& place);
};

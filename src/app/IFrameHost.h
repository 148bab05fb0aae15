#pragma once

#include "IEditorShell.h"

#include <QStringList>

class CCommandTarget;
class QSettings;

// What the main window and the windows in it (the document windows, the
// object tree) need of the application, besides what the documents need:
// the settings, the recent files, the documents' saving and closing and the
// application's own commands. Like the shell, it does nothing unless the
// application says otherwise.
class IFrameHost : public IEditorShell {
public:
    // The settings store of the run; null when there is none.
    virtual QSettings* SettingsStore() const { return nullptr; }
    // File > recent files, the latest first.
    virtual QStringList RecentFiles() const { return {}; }
    // Saves doc to path (an empty path asks for one); false when it was
    // not saved.
    virtual bool SaveDocument(CDocument* /*doc*/, const QString& /*path*/) { return false; }
    // A window of doc showing view is going; doc goes with its last view.
    virtual void ViewClosed(CDocument* /*doc*/, QWidget* /*view*/) {}
    // The application's commands, the last target a command is routed to;
    // null when there are none.
    virtual CCommandTarget* AppCommands() { return nullptr; }
};

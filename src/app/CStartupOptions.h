#pragma once

#include <QStringList>

class CZelkaEditorApp;
class QCoreApplication;

// What the command line asks of this run of the editor.
class CStartupOptions {
public:
    // Parses the arguments; false (with the message in error) on a usage error.
    bool Parse(const QStringList& arguments, QString* error);

    QStringList files;
    QString gameDir;
    QString openTrack;
    bool loadTextures = false;
    QString openCar;
    QList<int> commands;
    QString screenshot;
    // --save-track NAME: the active track saved as Save Track does.
    QString saveTrack;
    // --save-delay MS: the editor runs on that long before --save-track.
    int saveDelay = 0;
    // --view X,Y,Z[,D]: rotation angles (and distance) of the 3D views.
    QList<double> view;

    // A run that only takes a picture (--screenshot): it leaves the user's
    // settings (recent files, window layout, folders) as they were.
    bool Scripted() const { return !screenshot.isEmpty(); }

    // With --screenshot, lets the dialogs that come up answer themselves
    // (the offer of unsaved work is left for a later start).
    void Prepare(CZelkaEditorApp& app) const;
    // Opens what was named, runs the commands and, with --screenshot, saves
    // the picture once every view has drawn and quits.
    void Run(CZelkaEditorApp& app) const;
};

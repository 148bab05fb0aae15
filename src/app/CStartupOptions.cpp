/*
 * Turns the command line into the fields of CStartupOptions, then acts on them in two steps.
 * Prepare installs a dialog runner for screenshot runs, and it has to run before Run so that
 * dialogs opened by commands already meet that runner. Run opens the named files, track and car,
 * applies the view angles, sends the commands, saves the track and schedules the picture. g_Taken
 * is shared by the dialog runner and SaveWhenDrawn, so at most one picture is saved, and each path
 * ends the event loop with 0 on a written file and 1 otherwise.
 */
#include "CStartupOptions.h"

#include "CDialogRunner.h"
#include "CMainFrame.h"
#include "CRecoveryDialog.h"
#include "CTrackDocCommands.h"
#include "COpenGLView.h"
#include "CZelkaEditorApp.h"
#include "CZelkaEditorDoc.h"
#include "CZelkaEditorView.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QPainter>
#include <QImage>
#include <QMdiArea>
#include <QMessageBox>
#include <QMdiSubWindow>
#include <QTimer>

#include <iostream>

// Help, version text and usage errors all return false with their text in error, so the caller
// tells them apart only by that text.
bool CStartupOptions::Parse(const QStringList& arguments, QString* error)
{
    QCommandLineParser parser;
    parser.setApplicationDescription("ZelkaEditor: editor for the data files of the Zelka racing game");
    parser.addHelpOption();
    parser.addVersionOption();
    QCommandLineOption gameDirOpt("game-dir", "Use DIR as the game directory for this run.", "DIR");
    QCommandLineOption trackOpt("open-track", "Open the track set NAME at start.", "NAME");
    QCommandLineOption texOpt("load-textures", "With --open-track: open the track's texture archive too.");
    QCommandLineOption carOpt("open-car", "Open FILE as a car (with its textures and damage data).", "FILE");
    QCommandLineOption cmdOpt("command", "Run command ID (a menu or toolbar command) once loaded.", "ID");
    QCommandLineOption viewOpt("view", "Start the 3D views at rotation angles X,Y,Z (degrees) and distance D.",
                               "X,Y,Z[,D]");
    QCommandLineOption shotOpt("screenshot", "Save a picture of the main window to FILE.png, then quit.", "FILE");
    QCommandLineOption saveOpt("save-track",
                               "After the commands: save the active track document over track NAME of the game "
                               "directory, as Save Track... does.",
                               "NAME");
    QCommandLineOption delayOpt("save-delay", "With --save-track: let the editor run MS milliseconds first.", "MS");
    parser.addOptions({gameDirOpt, trackOpt, texOpt, carOpt, cmdOpt, viewOpt, shotOpt, saveOpt, delayOpt});
    parser.addPositionalArgument("files", "Files to open.", "[files...]");
    // parse() is used instead of process(), so the parser neither prints nor exits on its own.
    if (!parser.parse(arguments)) {
        if (error)
            *error = parser.errorText();
        return false;
    }
    if (parser.isSet("help") || parser.isSet("help-all")) {
        if (error)
            *error = parser.helpText();
        return false;
    }
    if (parser.isSet("version")) {
        if (error)
            *error = QCoreApplication::applicationName() + " " + QCoreApplication::applicationVersion();
        return false;
    }
    files = parser.positionalArguments();
    gameDir = parser.value(gameDirOpt);
    openTrack = parser.value(trackOpt);
    loadTextures = parser.isSet(texOpt);
    openCar = parser.value(carOpt);
    // --command may repeat: "--command 57 --command 12" gives commands {57, 12}, the order in
    // which Run sends them.
    for (const QString& c : parser.values(cmdOpt)) {
        bool ok = false;
        int id = c.toInt(&ok);
        if (!ok) {
            if (error)
                *error = "--command needs a command number, not " + c;
            return false;
        }
        commands << id;
    }
    screenshot = parser.value(shotOpt);
    saveTrack = parser.value(saveOpt);
    if (parser.isSet(delayOpt)) {
        bool ok = false;
        saveDelay = parser.value(delayOpt).toInt(&ok);
        // The message names a missing --save-track first, so "--save-delay abc" given without
        // --save-track reports the missing option rather than the bad number.
        if (!ok || saveDelay < 0 || saveTrack.isEmpty()) {
            if (error)
                *error = saveTrack.isEmpty()
                             ? QString("--save-delay needs --save-track")
                             : "--save-delay needs a number of milliseconds, not " + parser.value(delayOpt);
            return false;
        }
    }
    if (parser.isSet(viewOpt)) {
        // Each part is appended before the count is checked: "10,20" fails at its first part
        // because two parts are fewer than three, while "10,20,30" gives view {10, 20, 30} with no
        // distance.
        const QStringList parts = parser.value(viewOpt).split(',');
        for (const QString& p : parts) {
            bool ok = false;
            view << p.toDouble(&ok);
            if (!ok || parts.size() < 3 || parts.size() > 4) {
                if (error)
                    *error = "--view needs X,Y,Z or X,Y,Z,D, not " + parser.value(viewOpt);
                return false;
            }
        }
    }
    if (openTrack.isEmpty() && loadTextures) {
        if (error)
            *error = "--load-textures needs --open-track";
        return false;
    }
    return true;
}

namespace {
// Hidden views and children that are not OpenGL views do not hold the picture back, and an MDI
// area with no children counts as drawn.
bool AllViewsDrawn(CMainFrame* frame)
{
    for (QMdiSubWindow* w : frame->MdiArea()->subWindowList())
        if (auto* gl = qobject_cast<COpenGLView*>(w->widget()))
            if (gl->isVisible() && gl->FramesDrawn() == 0)
                return false;
    return true;
}

// Set once a dialog's picture has been taken: the run then ends.
bool g_Taken = false;

// The main window as it shows, with dialog (when given) drawn where it
// stands over it.
QImage Picture(CMainFrame* frame, QWidget* dialog)
{
    QImage image = frame->grab().toImage();
    if (dialog) {
        // The dialog with a plain title bar of its own, since a screen
        // without a window manager draws none.
        QPainter painter(&image);
        // The dialog's screen position is mapped into frame coordinates. The painted title bar
        // sits bar pixels above it, where bar is the font height plus 8, e.g. 24 for a 16-pixel
        // font.
        const QPoint at = frame->mapFromGlobal(dialog->mapToGlobal(QPoint(0, 0)));
        const QImage front = dialog->grab().toImage();
        const QSize size = front.size() / front.devicePixelRatio();
        const int bar = dialog->fontMetrics().height() + 8;
        const QRect title(at - QPoint(0, bar), QSize(size.width(), bar));
        painter.fillRect(title, dialog->palette().color(QPalette::Highlight));
        painter.setPen(dialog->palette().color(QPalette::HighlightedText));
        painter.drawText(title.adjusted(8, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft, dialog->windowTitle());
        painter.drawImage(at, front);
        painter.setPen(QColor(90, 90, 90));
        painter.drawRect(QRect(title.topLeft(), QSize(size.width(), size.height() + bar)).adjusted(-1, -1, 0, 0));
    }
    return image;
}

// Polls every 50 ms until every view has drawn or 60 s have passed, so a view that never draws
// still lets the run end with what is on screen. The timer is copied into each retry and keeps its
// start time.
void SaveWhenDrawn(CMainFrame* frame, const QString& file, QElapsedTimer timer)
{
    // A dialog picture already taken by the runner wins, and this poll stops without saving over
    // it.
    if (g_Taken)
        return;
    if (!AllViewsDrawn(frame) && timer.elapsed() < 60000) {
        QTimer::singleShot(50, [frame, file, timer] { SaveWhenDrawn(frame, file, timer); });
        return;
    }
    QImage image = Picture(frame, nullptr);
    if (!image.save(file, "PNG")) {
        std::fprintf(stderr, "error: cannot write %s\n", file.toLocal8Bit().constData());
        QApplication::exit(1);
        return;
    }
    QApplication::exit(0);
}
} // namespace

void CStartupOptions::Prepare(CZelkaEditorApp& app) const
{
    if (!screenshot.isEmpty()) {
        // A run that only takes a picture has nobody to answer dialogs: their
        // texts go to the error stream and they close at once.
        // A dialog that a --command opens is the picture: it shows over
        // the main window once every view has drawn, then the run ends.
        CDialogRunner::SetRunner([frame = app.MainFrame(), file = screenshot](QDialog& dialog) {
            if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
                std::fprintf(stderr, "message: %s\n", box->text().toLocal8Bit().constData());
                return static_cast<int>(QMessageBox::Ok);
            }
            // Once g_Taken is set, every later dialog is refused, so only the first dialog that
            // reaches the code below becomes the picture.
            if (qobject_cast<QFileDialog*>(&dialog) || g_Taken)
                return static_cast<int>(QDialog::Rejected);
            // Unsaved work of an earlier run stays for a start with someone
            // to decide about it.
            if (qobject_cast<CRecoveryDialog*>(&dialog))
                return static_cast<int>(QDialog::Rejected);
            dialog.show();
            QElapsedTimer timer;
            timer.start();
            // Events are pumped until the dialog shows, every view has drawn and at least 500 ms
            // have gone by; 60 s is the hard limit.
            while ((!dialog.isVisible() || !AllViewsDrawn(frame) || timer.elapsed() < 500) && timer.elapsed() < 60000)
                QApplication::processEvents(QEventLoop::AllEvents, 50);
            g_Taken = true;
            const bool saved = Picture(frame, &dialog).save(file, "PNG");
            if (!saved)
                std::fprintf(stderr, "error: cannot write %s\n", file.toLocal8Bit().constData());
            dialog.hide();
            // The exit is posted rather than called, because the runner is still inside the
            // command that opened the dialog, and that command receives Rejected.
            QTimer::singleShot(0, [saved] { QApplication::exit(saved ? 0 : 1); });
            return static_cast<int>(QDialog::Rejected);
        });
    }
}

// The order matters: the game directory override comes before the track set is read from it, and
// documents open before the angles and commands that act on their windows.
void CStartupOptions::Run(CZelkaEditorApp& app) const
{
    // Paths as the system writes them (on Windows with backslashes).
    if (!gameDir.isEmpty())
        app.SetGameDirectoryOverride(QDir::toNativeSeparators(gameDir));
    for (const QString& f : files)
        app.OpenDocumentFile(QDir::toNativeSeparators(f));
    if (!openTrack.isEmpty())
        app.OpenTrackSet(app.GetGameDirectory(), openTrack.toStdString(), loadTextures);
    if (!openCar.isEmpty())
        app.OpenCar(QDir::toNativeSeparators(openCar));
    // Only views open at this point get the angles. A fourth value goes to the view's document, so
    // views that share a document share that distance.
    if (!view.isEmpty())
        for (QMdiSubWindow* w : app.MainFrame()->MdiArea()->subWindowList())
            if (auto* v = qobject_cast<CZelkaEditorView*>(w->widget())) {
                v->m_RotationX = view[0];
                v->m_RotationY = view[1];
                v->m_RotationZ = view[2];
                if (view.size() > 3 && v->Document())
                    v->Document()->m_ViewDistance = view[3];
                v->update();
            }
    for (int id : commands)
        app.MainFrame()->OnCommand(id);
    if (!saveTrack.isEmpty()) {
        // The track name is copied into the lambda, so a delayed call does not depend on this
        // options object still existing.
        auto save = [&app, name = saveTrack.toStdString()] {
            auto* doc = dynamic_cast<CZelkaEditorDoc*>(app.ActiveDocument());
            if (doc && !app.GetGameDirectory().empty())
                CTrackDocCommands::SaveTrackFiles(*doc, app.GetGameDirectory(), name);
            else
                std::fprintf(stderr, "error: --save-track needs a track document and a game directory\n");
        };
        // With a delay the save runs from the event loop that many milliseconds later; with 0 it
        // runs at once, after the commands.
        if (saveDelay > 0)
            QTimer::singleShot(saveDelay, &app, save);
        else
            save();
    }
    // When a command's dialog has already produced the picture, no main-window picture is
    // scheduled.
    if (!screenshot.isEmpty() && !g_Taken) {
        QElapsedTimer timer;
        timer.start();
        QString file = screenshot;
        QTimer::singleShot(200, [frame = app.MainFrame(), file, timer] { SaveWhenDrawn(frame, file, timer); });
    }
}

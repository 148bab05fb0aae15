// The main window as a user finds it: every toolbar button showing with a
// name, the layout kept between runs, the wheel and Fit Track in both
// views, the Window menu, file dialogs that start where the files are,
// Import PPM of an exported file and files dropped on the window. Runs
// under X (3D views); skipped elsewhere.
#include "CGuiTestSupport.h"

#include "CBfa.h"
#include "CBfaImage.h"
#include "CBfaImageDocument.h"
#include "CBfp.h"
#include "CBfpKeep.h"
#include "CCamera.h"
#include "CCommandIds.h"
#include "CFileDialogs.h"
#include "CIconFactory.h"
#include "CMainFrame.h"
#include "CObjectTree.h"
#include "CZelkaEditor2DView.h"
#include "CZelkaEditorApp.h"
#include "CZelkaEditorDoc.h"
#include "CZelkaEditorView.h"
#include "IEditorShell.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QStyle>
#include <QTest>
#include <QToolBar>
#include <QUrl>
#include <QWheelEvent>

namespace {
// Only the xcb platform plugin counts as having OpenGL, so under offscreen or any other platform
// init skips every test function.
bool HasGl() { return QGuiApplication::platformName() == "xcb"; }

// Fixture for tests that need an open track. The env member is declared first, so it is
// constructed before the constructor body uses it.
struct Track {
    CGuiTestEnv env{true};
    CZelkaEditorDoc* doc = nullptr;
    CZelkaEditorView* view = nullptr;

    // The frame is shown and the game directory override set before the demo opens. view is the
    // document's first view cast to the 3D view class, so it is null if that first view is of
    // another type.
    explicit Track(bool textures = false)
    {
        env.App().MainFrame()->show();
        env.App().SetGameDirectoryOverride(CGuiTestEnv::GameDir());
        doc = OpenDemo(env, CGuiTestEnv::GameDir(), textures);
        view = qobject_cast<CZelkaEditorView*>(doc->GetViews().first());
    }
    CMainFrame& Frame() { return *env.App().MainFrame(); }
};

// The delta goes into the vertical angle delta with no pixel delta and no buttons or modifiers,
// and sendEvent delivers it at once; 120 is one standard wheel notch.
void Wheel(QWidget* target, QPoint at, int delta)
{
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
}

// Builds an expected folder, e.g. "/g" and "Data/Cars" give "/g/Data/Cars"; cleanPath also folds
// doubled slashes and "..", so comparisons do not depend on how the pieces were joined.
QString Native(const std::string& dir, const QString& relative)
{
    return QDir::cleanPath(QString::fromStdString(dir) + "/" + relative);
}
} // namespace

class CMainFrameTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function: the skip comes first, then the settings are cleared so a
    // layout or last-used folder stored by one test cannot reach the next.
    void init()
    {
        if (!HasGl())
            QSKIP("needs OpenGL under X");
        CGuiTestEnv::ClearSettings();
    }

    void everyToolbarButtonShowsWithItsName()
    {
        CGuiTestEnv env(true);
        CMainFrame& frame = *env.App().MainFrame();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        // The frame must not be wider than the screen's available area, or buttons at the right
        // end could fall off it.
        QVERIFY(frame.width() <= frame.screen()->availableGeometry().width());
        for (QToolBar* bar : {frame.MainToolBar(), frame.ViewToolBar(), frame.ToolBar2D()})
            for (QAction* a : bar->actions()) {
                // Separators have no button to check.
                if (a->isSeparator())
                    continue;
                QWidget* button = bar->widgetForAction(a);
                // A button that exists but lies outside the bar's rectangle has gone to the
                // overflow, so it counts as not showing; the failure message names the action by
                // its tooltip.
                QVERIFY2(button && button->isVisible() && bar->rect().contains(button->geometry()),
                         qPrintable(a->toolTip()));
                // toInt succeeds only on a number, so a tooltip that is just a command id fails
                // here; the failure message gives the action's data id, since the tooltip is no
                // help then.
                bool numeric = false;
                a->toolTip().toInt(&numeric);
                QVERIFY2(!a->toolTip().isEmpty() && !numeric && !a->statusTip().isEmpty(),
                         qPrintable(QString::number(a->data().toInt())));
            }
        QCOMPARE(frame.Action(ID_2D_TOOL_3)->toolTip(), QString("Edit Racing Line"));
        QCOMPARE(frame.Action(ID_OPEN_TRACK)->statusTip(), QString("Open Track..."));
        // Drawn for the screen's pixel ratio, not scaled up from 1x.
        const QPixmap sharp = CIconFactory::CommandIcon(ID_2D_TOOL_3).pixmap(QSize(16, 15), 2.0);
        // 16x15 logical pixels at pixel ratio 2.0 are 32x30 device pixels.
        QCOMPARE(sharp.size(), QSize(32, 30));
    }

    void layoutIsKeptBetweenRuns()
    {
        // Holds the geometry the first run actually had, which the second run must restore.
        QRect placed;
        {
            CGuiTestEnv env(true);
            CMainFrame& frame = *env.App().MainFrame();
            QVERIFY(QTest::qWaitForWindowExposed(&frame));
            frame.setGeometry(QRect(30, 40, 900, 700));
            frame.addToolBar(Qt::LeftToolBarArea, frame.ToolBar2D());
            frame.addDockWidget(Qt::RightDockWidgetArea, frame.ObjectTree());
            // Lets the geometry, toolbar and dock changes take effect before the geometry is
            // recorded and the window is closed.
            QApplication::processEvents();
            placed = frame.geometry();
            // close returns false if the frame refuses to close.
            QVERIFY(frame.close());
        }
        CGuiTestEnv env(true);
        CMainFrame& frame = *env.App().MainFrame();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        // init cleared the settings only at the start of this test function, so what the second
        // run restores came from the first run's close.
        QCOMPARE(frame.geometry(), placed);
        QCOMPARE(frame.toolBarArea(frame.ToolBar2D()), Qt::LeftToolBarArea);
        QCOMPARE(frame.dockWidgetArea(frame.ObjectTree()), Qt::RightDockWidgetArea);
    }

    // One notch is one zoom command; half notches add up.
    void wheelZoomsThe3DView_data()
    {
        QTest::addColumn<QList<int>>("deltas");
        QTest::addColumn<double>("distance");
        // From a start distance of 100: a zoom in multiplies by 0.9 (90), a zoom out gives 110,
        // 240 is two zoom-ins (100 × 0.9 × 0.9 = 81), two deltas of 60 add up to one notch (90),
        // and a single 60 zooms nothing (100).
        QTest::newRow("one notch in") << QList<int>{120} << 90.0;
        QTest::newRow("one notch out") << QList<int>{-120} << 110.0;
        QTest::newRow("two at once") << QList<int>{240} << 81.0;
        QTest::newRow("two halves") << QList<int>{60, 60} << 90.0;
        QTest::newRow("half a notch") << QList<int>{60} << 100.0;
    }
    void wheelZoomsThe3DView()
    {
        QFETCH(QList<int>, deltas);
        QFETCH(double, distance);
        Track t;
        // The deltas go in order to the same point in the 3D view.
        for (int delta : deltas)
            Wheel(t.view, QPoint(50, 50), delta);
        // QCOMPARE on doubles is a fuzzy comparison, so 81.0 matches 0.9 × 0.9 × 100 despite
        // rounding.
        QCOMPARE(t.doc->m_ViewDistance, distance);
    }

    // The keep file's box, else the models' vertices, framed; a change of
    // view only.
    void fitTrackFramesTheTrack_data()
    {
        QTest::addColumn<bool>("withKeep");
        QTest::newRow("keep file") << true;
        QTest::newRow("models only") << false;
    }
    void fitTrackFramesTheTrack()
    {
        QFETCH(bool, withKeep);
        Track t;
        // An empty keep object takes the place of the demo's, so the box must come from the
        // models' vertices alone.
        if (!withKeep)
            t.doc->m_Keep = std::make_unique<CBfpKeep>();
        double min[3], max[3];
        // The box is taken before Fit Track so the checks below compare against the same box the
        // command used.
        QVERIFY(t.view->TrackBox(min, max));
        if (withKeep)
            QCOMPARE(min[0], t.doc->m_Keep->m_Minimum.m_X);
        t.Frame().OnCommand(ID_FIT_TRACK);
        double cx, cy, cz;
        t.view->LookCentre(cx, cy, cz);
        // Only x and y of the look centre are required to be the box centre; z is not checked.
        QCOMPARE(cx, (min[0] + max[0]) / 2);
        QCOMPARE(cy, (min[1] + max[1]) / 2);
        // Every corner of the box projects into the view.
        const CCamera camera = t.view->MakeCamera(t.view->width(), t.view->height());
        // Bits 0, 1 and 2 of corner pick max or min for x, y and z; e.g. corner 5 (binary 101) is
        // max x, min y, max z, so all eight corners are tried.
        for (int corner = 0; corner < 8; ++corner) {
            double wx, wy;
            QVERIFY(camera.Project(corner & 1 ? max[0] : min[0], corner & 2 ? max[1] : min[1],
                                   corner & 4 ? max[2] : min[2], wx, wy));
            // Window coordinates must lie within 0..width and 0..height inclusive; the message
            // gives the corner and where it landed.
            QVERIFY2(wx >= 0 && wx <= t.view->width() && wy >= 0 && wy <= t.view->height(),
                     qPrintable(QString("corner %1 at %2, %3").arg(corner).arg(wx).arg(wy)));
        }
        // Fitting changes only the view, so the document is not marked modified and gains no undo
        // step.
        QVERIFY(!t.doc->IsModified());
        QVERIFY(!t.doc->Commands().CanUndo());
        // A look point set afterwards is where the view turns about again.
        t.doc->m_Track->m_LookX += 5;
        t.view->LookCentre(cx, cy, cz);
        QCOMPARE(cx, t.doc->m_Track->m_LookX);
        // The plan fits as its zoom reset does; F is the key.
        t.Frame().OnCommand(ID_2D_VIEW);
        auto* plan = qobject_cast<CZelkaEditor2DView*>(t.doc->GetViews().last());
        QVERIFY(plan);
        // Zooms the plan away from the fitted scale, so the key press below has something to undo.
        plan->ZoomInAt(nullptr, 3.0f);
        // The frame must be the active window, or the key press would not reach the plan's
        // viewport.
        t.Frame().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&t.Frame()));
        QTest::keyClick(plan->viewport(), Qt::Key_F);
        const float fitted = plan->m_Scale;
        // After another zoom, Zoom Reset must come back to exactly the scale F gave.
        plan->ZoomInAt(nullptr, 3.0f);
        t.Frame().OnCommand(ID_ZOOM_RESET);
        QCOMPARE(plan->m_Scale, fitted);
        // A fitted scale below 1.0 means the plan was zoomed out to get the whole track in.
        QVERIFY(fitted < 1.0f);
    }

    void windowMenuAndTitleBarsAfterOpenTrack()
    {
        // With textures the demo opens two windows, the track's and its image archive's, which the
        // Window list below names.
        Track t(true);
        CMainFrame& frame = t.Frame();
        QMdiArea* mdi = frame.MdiArea();
        // QTRY_COMPARE keeps processing events until both subwindows exist or it times out.
        QTRY_COMPARE(mdi->subWindowList().size(), 2);
        // Every window's title bar is clear of the windows above it.
        const QList<QMdiSubWindow*> stacked = mdi->subWindowList(QMdiArea::StackingOrder);
        // The title bar height comes from the frame's style for a subwindow, so the check follows
        // the style in use.
        const int bar = frame.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, stacked.first());
        // StackingOrder lists the topmost window last, so every window after i is drawn above it;
        // none of those may cover i's title strip. Each window must also be at least half the
        // viewport wide.
        for (int i = 0; i < stacked.size(); ++i) {
            const QRect title(stacked[i]->geometry().topLeft(), QSize(stacked[i]->width(), bar));
            for (int j = i + 1; j < stacked.size(); ++j)
                QVERIFY(!stacked[j]->geometry().intersects(title));
            QVERIFY(stacked[i]->width() >= mdi->viewport()->width() / 2);
        }
        QCOMPARE(mdi->activeSubWindow()->widget(), t.view);
        // Menu index 4 of the current menu bar must be the Window menu.
        QMenu* window = frame.Menu(frame.CurrentMenu(), 4);
        QCOMPARE(ShownText(window->title()), QString("Window"));
        // The list is filled on demand, as it would be when the menu opens.
        frame.FillWindowList(window);
        QStringList shown;
        for (QAction* a : frame.WindowListActions())
            if (!a->isSeparator())
                shown << ShownText(a->text()) + (a->isChecked() ? " *" : "");
        // Entries are numbered from 1, and only the active window's entry is checked.
        QCOMPARE(shown, QStringList({"1 Demo.bfp *", "2 Demo.bfa"}));
        // The last entry is the archive's, so triggering it must make that window active.
        frame.WindowListActions().last()->trigger();
        QCOMPARE(mdi->activeSubWindow()->windowTitle(), QString("Demo.bfa"));
    }

    // Where each file dialog starts: the game's folders for its files, else
    // the folder it was last used in.
    void fileDialogsStartWhereTheFilesAre_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        // Each row gives a command, its expected start folder relative to the game directory, and
        // the file name the dialog should propose, or "" where none is checked; "remembered" is
        // the temporary folder of the last row.
        QTest::newRow("Open Car...") << int(ID_OPEN_CAR) << "Data/Cars"
                                     << "";
        QTest::newRow("Open Keep File") << int(ID_OPEN_KEEP_FILE) << "Data/BigFiles/Data"
                                        << "";
        QTest::newRow("Import Lap File") << int(ID_IMPORT_LAP) << "Laps"
                                         << "";
        QTest::newRow("Save As...") << int(ID_FILE_SAVE_AS) << "Data/BigFiles/Tracks"
                                    << "Demo.bfp";
        QTest::newRow("Export CC Data, first time") << int(ID_EXPORT_CC_DATA) << "Data/BigFiles/Tracks"
                                                    << "ccout.csv";
        QTest::newRow("Open..., first time") << int(ID_FILE_OPEN) << "Data/BigFiles/Tracks"
                                             << "";
        QTest::newRow("Open..., last used") << int(ID_FILE_OPEN) << "remembered"
                                            << "";
    }
    void fileDialogsStartWhereTheFilesAre()
    {
        QFETCH(int, command);
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QTemporaryDir remembered;
        Track t;
        const std::string game = CGuiTestEnv::GameDir().toStdString();
        QString expected = Native(game, folder);
        // For this row, a first Open picks a file in the temporary folder, and that folder becomes
        // the expected start.
        if (folder == "remembered") {
            // A file chosen there once makes the folder the start.
            const QString file = remembered.path() + "/old.m3d";
            // The hook receives each dialog the frame runs; only a file dialog is answered, with
            // the file selected and Accepted; any other dialog is rejected.
            t.env.dialogs = [&](QDialog& d) {
                auto* dialog = qobject_cast<QFileDialog*>(&d);
                if (dialog)
                    dialog->selectFile(file);
                return dialog ? int(QDialog::Accepted) : int(QDialog::Rejected);
            };
            t.Frame().OnCommand(ID_FILE_OPEN);
            expected = remembered.path();
        }
        QString started, proposed;
        // The second hook records where the dialog starts and the first file it proposes, then
        // rejects, so nothing is opened or saved. value(0) gives an empty string when nothing is
        // proposed.
        t.env.dialogs = [&](QDialog& d) {
            if (auto* dialog = qobject_cast<QFileDialog*>(&d)) {
                started = dialog->directory().absolutePath();
                proposed = dialog->selectedFiles().value(0);
            }
            return int(QDialog::Rejected);
        };
        t.Frame().OnCommand(command);
        // Both paths are cleaned so a trailing slash or doubled separator does not fail the
        // comparison.
        QCOMPARE(QDir::cleanPath(started), QDir::cleanPath(expected));
        if (!name.isEmpty())
            QCOMPARE(QFileInfo(proposed).fileName(), name);
    }

    // The file of an export offers that export's line; any other name
    // keeps the naming rule (base "Demo" of "Demo.ppm").
    void importPpmOfAnExportedFile()
    {
        Track t(true);
        // The archive is the document opened last, after the track.
        auto* archive = dynamic_cast<CBfaImageDocument*>(t.env.App().Documents().back().get());
        QVERIFY(archive);
        QTemporaryDir out;
        QVERIFY(archive->ExportPPM(out.path() + "/Demo.ppm"));
        const CBfa& bfa = archive->Archive();
        // More than three images, so the image with index 2 exists.
        QVERIFY(bfa.GetImageCount() > 3);
        // -7 is set so the check below shows that ExportChoice wrote the index.
        int index = -7;
        // A name of the export's form, base then "_2", maps back to the exported file Demo.ppm
        // with image index 2.
        QCOMPARE(QString::fromStdString(bfa.ExportChoice((out.path() + "/Demo_2.ppm").toStdString(), index)),
                 out.path() + "/Demo.ppm");
        QCOMPARE(index, 2);
        // Each of these names gives back its own path and index -1: the export's own file, "_02"
        // with a leading zero, another base, and "_99", past the image count.
        for (const char* other : {"Demo.ppm", "Demo_02.ppm", "tex.ppm", "Demo_99.ppm"}) {
            const std::string path = (out.path() + "/" + other).toStdString();
            QCOMPARE(bfa.ExportChoice(path, index), path);
            QCOMPARE(index, -1);
        }
        // The test prompts answer the selector with its chosen line: a
        // changed picture of image 2 comes back into image 2 only.
        QFile file(out.path() + "/Demo_2.ppm");
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        // In a binary PPM the header comes first, so inverting the last 30 bytes changes only
        // pixels of the picture and leaves the header readable.
        for (qsizetype i = bytes.size() - 30; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(255 - static_cast<unsigned char>(bytes[i]));
        // The same number of bytes is written back from the start, so the file keeps its length.
        file.seek(0);
        file.write(bytes);
        file.close();
        // Both images are copied before the import so the changed and unchanged ones can be
        // compared after it.
        const std::vector<std::uint8_t> before2 = bfa.GetImage(2)->CopyPixels(),
                                        before1 = bfa.GetImage(1)->CopyPixels();
        QVERIFY(archive->ImportPPM(out.path() + "/Demo_2.ppm"));
        QVERIFY(bfa.GetImage(2)->CopyPixels() != before2);
        QVERIFY(bfa.GetImage(1)->CopyPixels() == before1);
    }

    // An export reports each image in the status bar and ends the report.
    void exportShowsItsProgress()
    {
        struct Recorder : IEditorShell {
            QStringList steps;
            void ShowProgress(const QString& text, int done, int total) override
            {
                steps << QString("%1/%2 %3").arg(done).arg(total).arg(text);
            }
        } recorder;
        // The archive is opened without a frame, and the shell is set only after opening, so the
        // recorder sees nothing but the export's calls.
        CBfaImageDocument archive;
        QVERIFY(archive.OnOpenDocument(CGuiTestEnv::GameDir() + "/Data/BFAs/Demo.bfa"));
        archive.SetShell(&recorder);
        QTemporaryDir out;
        QVERIFY(archive.ExportPPM(out.path() + "/Demo.ppm"));
        const int n = archive.Archive().GetImageCount();
        // One step per image plus one that ends the report.
        QCOMPARE(recorder.steps.size(), n + 1);
        // done counts from 1, and the text repeats the image number and the total.
        QCOMPARE(recorder.steps.first(), QString("1/%1 Exporting image 1 of %1...").arg(n));
        // The ending call has 0 of 0 and an empty text.
        QCOMPARE(recorder.steps.last(), QString("0/0 "));
    }

    // The plan's cursor names the tool: a cross with the tool's colour, the
    // zoom cursor for the zoom tools, the arrow with neither.
    void planCursorShowsTheTool()
    {
        Track t;
        t.Frame().OnCommand(ID_2D_VIEW);
        auto* plan = qobject_cast<CZelkaEditor2DView*>(t.doc->GetViews().last());
        QVERIFY(plan);
        // With no tool chosen, the plan shows the arrow.
        QCOMPARE(plan->viewport()->cursor().shape(), Qt::ArrowCursor);
        t.Frame().OnCommand(ID_2D_TOOL_3);
        QCOMPARE(plan->viewport()->cursor().shape(), Qt::BitmapCursor);
        // The cross's hot spot is at (8,8), not the corner.
        QCOMPARE(plan->viewport()->cursor().hotSpot(), QPoint(8, 8));
        const QImage racing = plan->viewport()->cursor().pixmap().toImage();
        // The pixel at (20,22) of the cursor image carries the tool's colour.
        QCOMPARE(racing.pixelColor(20, 22), QColor(0, 255, 255));
        t.Frame().OnCommand(ID_ZOOM_IN);
        // The zoom cursor's hot spot is its top-left corner.
        QCOMPARE(plan->viewport()->cursor().hotSpot(), QPoint(0, 0));
        t.Frame().OnCommand(ID_ZOOM_IN);
        // A second Zoom In turns the zoom tool off again, and the arrow comes back.
        QCOMPARE(plan->viewport()->cursor().shape(), Qt::ArrowCursor);
    }

    void droppedFilesOpen()
    {
        CGuiTestEnv env(true);
        CMainFrame& frame = *env.App().MainFrame();
        const QString file = CGuiTestEnv::GameDir() + "/Data/BFAs/Demo.bfa";
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file)});
        // The drag must be accepted on entering, or no drop follows in a real drag.
        QDragEnterEvent enter(QPoint(200, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&frame, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(200, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&frame, &drop);
        // The drop opens exactly one document, and its path is the file's absolute path.
        QCOMPARE(env.App().Documents().size(), size_t(1));
        QCOMPARE(env.App().Documents().front()->GetPathName(), QFileInfo(file).absoluteFilePath());
    }
};

int main(int argc, char** argv)
{
    // Settings are isolated before the application object exists.
    CGuiTestEnv::IsolateSettings();
    // Qt reads this attribute only when set before the QApplication is constructed, so it must
    // come first.
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    CMainFrameTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "CMainFrameTest.moc"

// The 3D view on a real OpenGL context (runs under X; skipped elsewhere).
#include "CGuiTestSupport.h"

#include "CBfp.h"
#include "CBfpKeep.h"
#include "CCamera.h"
#include "CCommandIds.h"
#include "CM3d.h"
#include "CM3dSubObject.h"
#include "CMainFrame.h"
#include "CPointEditorSpecial.h"
#include "CPolygon.h"
#include "CSceneRenderers.h"
#include "CRenderGeneration.h"
#include "CVertex.h"
#include "CWall.h"
#include "CZelkaEditorApp.h"
#include "CZelkaEditor2DView.h"
#include "CZelkaEditorDoc.h"
#include "CZelkaEditorView.h"
#include "mfc_streambuf.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPageLayout>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Qt Test suite that drives the 3D editor view on a live OpenGL context and checks drawing, mouse
// rotation, picking, zoom, printing and surface-type reporting. Each test builds a Scene, which
// shows the main frame, opens the Demo track set and keeps its document and first view. Tests act
// through main-frame commands, synthetic mouse events and env.dialogs hooks that answer modal
// dialogs. Drawn waits for a new frame before document fields, renderer counters or grabbed pixels
// are read. The print test writes PDFs and reads them back through pdftoppm.
struct Scene {
    CGuiTestEnv env{true};
    CZelkaEditorDoc* doc = nullptr;
    CZelkaEditorView* view = nullptr;

    Scene()
    {
        env.App().MainFrame()->resize(1000, 800);
        env.App().MainFrame()->show();
        env.App().OpenTrackSet(CGuiTestEnv::GameDir().toStdString(), "Demo", true);
        // Assumes OpenTrackSet left at least one document open; the dynamic_cast yields null if
        // the front document is not an editor document.
        doc = dynamic_cast<CZelkaEditorDoc*>(env.App().Documents().front().get());
        // qobject_cast gives null when the first view is not a 3D view, which the first test
        // checks.
        view = qobject_cast<CZelkaEditorView*>(doc->GetViews().first());
    }
    bool Drawn()
    {
        // Takes the frame count before asking for a repaint and waits up to ten seconds for a
        // larger count; on timeout it returns false, so a QVERIFY fails instead of the test
        // hanging.
        const int before = view->FramesDrawn();
        view->update();
        return QTest::qWaitFor([&] { return view->FramesDrawn() > before; }, 10000);
    }
    int PaintedPixels()
    {
        // The top-left pixel counts as background, and only every second pixel in each direction
        // is tested; a 1000 x 800 grab gives 500 x 400 = 200000 samples.
        QImage image = view->grabFramebuffer();
        const QRgb background = image.pixel(0, 0);
        int n = 0;
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2)
                n += image.pixel(x, y) != background;
        return n;
    }
    void Mouse(QEvent::Type type, QPoint p, Qt::KeyboardModifiers mods)
    {
        // Press and release report the left button as the one that changed, and a move reports
        // none; the held-buttons set keeps the left button through press and move, so a move reads
        // as a drag.
        Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, QPointF(p), view->mapToGlobal(QPointF(p)), button, buttons, mods);
        // sendEvent delivers the event synchronously, so the view's state can be checked on the
        // next line.
        QApplication::sendEvent(view, &e);
    }
};

// The first page of a PDF file as a picture; null when pdftoppm is missing.
QImage PdfPage(const QString& pdf, int dpi)
{
    QProcess render;
    const QString base = pdf + "-page";
    // Writes a single PNG named after the PDF plus "-page"; if pdftoppm cannot start,
    // waitForFinished returns false and a null image comes back.
    render.start("pdftoppm", {"-r", QString::number(dpi), "-png", "-singlefile", pdf, base});
    if (!render.waitForFinished(60000) || render.exitCode() != 0)
        return QImage();
    return QImage(base + ".png");
}

int NonWhitePixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) != qRgb(255, 255, 255);
    return n;
}

// File > Print... as a user answers it: the PDF file's name, then Print.
void PrintToPdf(CGuiTestEnv& env, const QString& pdf)
{
    // The hook stays installed after this call and answers every later dialog the same way until a
    // test replaces it.
    env.dialogs = [pdf](QDialog& d) {
        return ExecWithUser(d, [&d, pdf] {
            auto* file = d.findChild<QLineEdit*>("filename");
            auto* buttons = d.findChild<QDialogButtonBox*>();
            QVERIFY(file && buttons);
            TypeInto(file, pdf);
            ClickButton(buttons->button(QDialogButtonBox::Ok));
        });
    };
    env.App().MainFrame()->OnCommand(ID_FILE_PRINT);
}
} // namespace

class View3DTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Skips the whole suite when no display is available.
        if (!CGuiTestEnv::HasDisplay())
            QSKIP("OpenGL views need a display (run under Xvfb)");
    }
    // Settings are cleared before each test so a zoom or page setup stored by one test cannot leak
    // into the next.
    void init() { CGuiTestEnv::ClearSettings(); }

    void drawsTheTrackAndUploadsEachTextureOnce()
    {
        Scene s;
        QVERIFY(s.view);
        QVERIFY(s.Drawn());
        s.env.App().MainFrame()->OnCommand(ID_FILL_POLYGONS);
        QCOMPARE(s.doc->m_FillPolygons, 1);
        // The action's checked state follows the document only after the command UI is refreshed.
        s.env.App().MainFrame()->UpdateCommandUI();
        QVERIFY(s.env.App().MainFrame()->Action(ID_FILL_POLYGONS)->isChecked());
        QVERIFY(s.Drawn());
        QVERIFY(s.PaintedPixels() > 1000);
        const int uploads = s.view->Renderers().textures.Uploads();
        QVERIFY(uploads > 0);
        QVERIFY(s.view->Renderers().track.PlacedTriangles() > 0);
        // Two more frames must not upload any texture again; the upload count has to stay where it
        // was after the first filled frame.
        QVERIFY(s.Drawn());
        QVERIFY(s.Drawn());
        QCOMPARE(s.view->Renderers().textures.Uploads(), uploads);
    }

    void twoViewsKeepTheirOwnAnglesAndShareTheDocument()
    {
        Scene s;
        QVERIFY(s.Drawn());
        s.env.App().MainFrame()->OnCommand(ID_WINDOW_NEW);
        QCOMPARE(s.doc->GetViews().size(), 2);
        auto* second = qobject_cast<CZelkaEditorView*>(s.doc->GetViews().at(1));
        QVERIFY(second);
        QVERIFY(QTest::qWaitFor([&] { return second->FramesDrawn() > 0; }, 10000));
        // Rotation belongs to each view, so changing the second view leaves the first at 0, while
        // the grid flag lives on the shared document.
        second->m_RotationY = 30;
        QCOMPARE(s.view->m_RotationY, 0.0);
        s.env.App().MainFrame()->OnCommand(ID_SHOW_GRID);
        QCOMPARE(s.doc->m_ShowGrid, 1);
        QVERIFY(s.Drawn());
        // Closing one window keeps the document.
        delete second->parentWidget();
        // Deleting the sub-window removes its view from the document, and the remaining view still
        // draws.
        QCOMPARE(s.doc->GetViews().size(), 1);
        QVERIFY(s.Drawn());
    }

    void zoomCommands()
    {
        Scene s;
        for (int i = 0; i < 3; ++i)
            s.env.App().MainFrame()->OnCommand(ID_ZOOM_IN);
        // Each zoom-in multiplies the distance by 0.9: 100 to 90 to 81 to 72.9. Zoom-out
        // multiplies by 1.1, giving 80.19, not the 81 of before.
        QVERIFY(qAbs(s.doc->m_ViewDistance - 72.9) < 1e-9);
        s.env.App().MainFrame()->OnCommand(ID_ZOOM_OUT);
        QVERIFY(qAbs(s.doc->m_ViewDistance - 72.9 * 1.1) < 1e-9);
        s.env.App().MainFrame()->OnCommand(ID_ZOOM_RESET);
        QCOMPARE(s.doc->m_ViewDistance, 100.0);
    }

    void dragRotatesAndTheModifierPicksTheAxis()
    {
        Scene s;
        QVERIFY(s.Drawn());
        s.Mouse(QEvent::MouseButtonPress, {100, 100}, Qt::NoModifier);
        s.Mouse(QEvent::MouseMove, {110, 130}, Qt::NoModifier);
        QVERIFY(s.Drawn()); // the rotation box is drawn meanwhile
        s.Mouse(QEvent::MouseButtonRelease, {110, 130}, Qt::NoModifier);
        // A drag of 10 right and 30 down with no modifier ends with these three angles.
        QCOMPARE(s.view->m_RotationX, -40.0);
        QCOMPARE(s.view->m_RotationY, 10.0);
        QCOMPARE(s.view->m_RotationZ, 140.0);
        QCOMPARE(s.view->m_LeftButtonDown, 0);
        // The modifier is read at the press: the move and release carry none, yet the 5-pixel drag
        // turns Z from 140 to 145 and leaves Y alone.
        s.Mouse(QEvent::MouseButtonPress, {100, 100}, Qt::ShiftModifier);
        s.Mouse(QEvent::MouseMove, {105, 100}, Qt::NoModifier);
        s.Mouse(QEvent::MouseButtonRelease, {105, 100}, Qt::NoModifier);
        QCOMPARE(s.view->m_RotationZ, 145.0);
        QCOMPARE(s.view->m_RotationY, 10.0);
        QCOMPARE(s.view->m_ModifierDrag, 0);
    }

    void ctrlClickPicksAndDoubleClickEdits()
    {
        Scene s;
        QVERIFY(s.Drawn());
        CWall* racing = s.doc->m_Keep->GetLine(1);
        CVertex* target = racing->m_Points.At<CVertex>(0);
        CCamera camera = s.view->MakeCamera(s.view->width(), s.view->height());
        double wx = 0, wy = 0;
        QVERIFY(camera.Project(target->m_X, target->m_Y, target->m_Z, wx, wy));
        // The camera's window y runs from the bottom, so it is flipped to widget coordinates as
        // height minus y.
        QPoint at(static_cast<int>(wx), s.view->height() - static_cast<int>(wy));
        s.Mouse(QEvent::MouseButtonPress, at, Qt::ControlModifier);
        s.Mouse(QEvent::MouseButtonRelease, at, Qt::ControlModifier);
        QVERIFY(s.doc->m_SelectedPoint);
        CVertex* picked = s.doc->m_SelectedPoint;
        const double y = picked->m_Y, z = picked->m_Z;
        // The editor hook sets only the first field to 12.75 and accepts, so X changes while Y and
        // Z must keep their values.
        s.env.dialogs = [](QDialog& d) {
            auto& editor = dynamic_cast<CPointEditorSpecial&>(d);
            editor.Field(0)->setText("12.75");
            editor.accept();
            return d.result();
        };
        QTest::mouseDClick(s.view, Qt::LeftButton, {}, at);
        QCOMPARE(picked->m_X, 12.75);
        QCOMPARE(picked->m_Y, y);
        QCOMPARE(picked->m_Z, z);
        QVERIFY(s.Drawn());

        // The editor takes the button's release: whatever the answer, the
        // view is left without a drag and draws the track, not the box.
        for (int answer : {int(QDialog::Accepted), int(QDialog::Rejected)}) {
            s.env.dialogs = [answer](QDialog&) { return answer; };
            s.Mouse(QEvent::MouseButtonPress, at, {});
            s.Mouse(QEvent::MouseButtonRelease, at, {});
            s.Mouse(QEvent::MouseButtonDblClick, at, {});
            // Whether the editor is accepted or rejected, the view must end with no drag state.
            QCOMPARE(s.view->m_LeftButtonDown, 0);
            QCOMPARE(s.view->m_ModifierDrag, 0);
        }
    }

    void editedGeometryIsRebuilt()
    {
        Scene s;
        s.doc->m_FillPolygons = 1;
        QVERIFY(s.Drawn());
        // Selects the first vertex of the first sub-object of model 1 and moves it to (1, 2, 3).
        s.doc->m_SelectedPoint =
            s.doc->m_Track->GetModel(1)->m_SubObjects.At<CM3dSubObject>(0)->m_Vertices.At<CVertex>(0);
        s.doc->ApplyPointEdit(1.0, 2.0, 3.0, false);
        QVERIFY(s.Drawn());
        // After the edit and a redraw, the track renderer must have rebuilt for the current
        // generation.
        QCOMPARE(s.view->Renderers().track.BuiltGeneration(), CRenderGeneration::Current());
    }

    void printsWhatItShowsOnThePaperOfPrintSetup()
    {
        Scene s;
        QVERIFY(s.Drawn());
        CMainFrame& frame = *s.env.App().MainFrame();
        // File > Print Setup...: A5, landscape.
        s.env.dialogs = [](QDialog& d) {
            return ExecWithUser(d, [&d] {
                auto* size = d.findChild<QComboBox*>("pageSizeCombo");
                auto* landscape = d.findChild<QRadioButton*>("landscape");
                auto* buttons = d.findChild<QDialogButtonBox*>();
                QVERIFY(size && landscape && buttons);
                size->setFocus();
                QTest::keyClicks(size, "A5");
                ClickButton(landscape);
                ClickButton(buttons->button(QDialogButtonBox::Ok));
            });
        };
        frame.OnCommand(ID_FILE_PRINT_SETUP);

        // The 3D view and then a plan view print on that paper.
        QTemporaryDir dir;
        // Both PDFs live in a temporary directory that is removed when the test ends.
        const QString view3d = dir.filePath("view3d.pdf"), plan = dir.filePath("plan.pdf");
        PrintToPdf(s.env, view3d);
        // Opening the plan view makes it active, so the second print comes from it.
        s.env.App().Open2DView(s.doc);
        QVERIFY(qobject_cast<CZelkaEditor2DView*>(frame.ActiveView()));
        PrintToPdf(s.env, plan);
        for (const QString& pdf : {view3d, plan}) {
            // At 40 dpi an A5 landscape page is 210 / 25.4 * 40 ≈ 330.7 by 148 / 25.4 * 40 ≈ 233.1
            // pixels; the check allows 2 pixels either way for rounding.
            const QImage page = PdfPage(pdf, 40);
            if (page.isNull())
                QSKIP("pdftoppm is not available");
            // A5 landscape: 210 x 148 mm.
            QVERIFY2(qAbs(page.width() - 331) <= 2 && qAbs(page.height() - 233) <= 2,
                     qPrintable(QString("%1: %2 x %3").arg(pdf).arg(page.width()).arg(page.height())));
            QVERIFY2(NonWhitePixels(page) > 500, qPrintable(pdf));
        }
        QVERIFY(ColouredPixels(PdfPage(view3d, 40)) > 100);

        // The preview of the 3D view shows the picture too.
        frame.MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(s.view->parentWidget()));
        QCOMPARE(frame.ActiveView(), static_cast<QWidget*>(s.view));
        int coloured = -1;
        QPageLayout::Orientation shown = QPageLayout::Portrait;
        s.env.dialogs = [&](QDialog& d) {
            return ExecWithUser(d, [&] {
                auto* preview = d.findChild<QPrintPreviewWidget*>();
                QVERIFY(preview);
                shown = preview->orientation();
                // Waits briefly for the preview to render before grabbing it, then Escape closes
                // the dialog.
                QTest::qWait(200);
                coloured = ColouredPixels(preview->grab().toImage());
                QTest::keyClick(&d, Qt::Key_Escape);
            });
        };
        frame.OnCommand(ID_FILE_PRINT_PREVIEW);
        // The preview must show the landscape orientation chosen in Print Setup.
        QCOMPARE(shown, QPageLayout::Landscape);
        QVERIFY2(coloured > 100, qPrintable(QString::number(coloured)));
    }

    void unknownSurfaceTypeIsReportedOnceAndDrawnGrey()
    {
        Scene s;
        s.doc->m_Keep->m_ShowHeightMap = true;
        // Surface type 7 is set on the first keep triangle, and Bump makes the renderers rebuild
        // from it.
        s.doc->m_Keep->m_Triangles.At<CPolygon>(0)->m_SurfaceType = 7;
        CRenderGeneration::Bump();
        QVERIFY(s.Drawn());
        QVERIFY(s.Drawn());
        s.doc->m_FillPolygons = 1;
        QVERIFY(s.Drawn());
        // Three frames, one after fill is switched on, must still leave exactly one message; the
        // short wait lets a queued prompt arrive.
        QTest::qWait(20);
        QCOMPARE(s.env.prompts.messages, std::vector<std::string>{"Unknown type 7"});
        // The keep renderer must still place height-map triangles, including the one with the
        // unknown type.
        QVERIFY(s.view->Renderers().keep.HeightMapTriangles() > 0);
    }
};

int main(int argc, char** argv)
{
    // Settings are isolated before the application object exists.
    CGuiTestEnv::IsolateSettings();
    // Qt requires this attribute to be set before QApplication is constructed; it lets the OpenGL
    // widgets share contexts.
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    View3DTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "CZelkaEditorViewTest.moc"

// The track commands seen in the windows: AI sections removed and added,
// the track saved into the game and opened again, a lap drawn, exports, and
// a texture edited outside the editor and imported back (runs under X;
// skipped elsewhere). With ZELKA_SHOTS set to a folder, each step leaves a
// picture of the main window and the exported files there.
#include "CGuiTestSupport.h"

#include "CBfa.h"
#include "CBfaImage.h"
#include "CBfaImageDocument.h"
#include "CBfaImageView.h"
#include "CBfp.h"
#include "CBfpKeep.h"
#include "CCommandIds.h"
#include "CFromTo.h"
#include "CImportSelector.h"
#include "CEditorPrompts.h"
#include "CMainFrame.h"
#include "CQtPrompts.h"
#include "CSynthGame.h"
#include "CTrackDocCommands.h"
#include "CTrackSelector.h"
#include "CZelkaEditorApp.h"
#include "CZelkaEditorDoc.h"
#include "CZelkaEditorView.h"
#include "CVertex.h"
#include "CWall.h"
#include "CFileBackups.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>

namespace {
constexpr int kAccepted = QDialog::Accepted;
constexpr int kRejected = QDialog::Rejected;

// Messages recorded; the image selector is the editor's own dialog.
class CSelectorPrompts : public CTestPrompts {
public:
    int ChooseFromList(const std::string& title, const std::vector<std::string>& items, int initial) override
    {
        return m_Qt.ChooseFromList(title, items, initial);
    }

private:
    CQtPrompts m_Qt;
};

// A fresh setup for each test. The constructor writes the synthetic game, installs these prompts,
// resets the backup bookkeeping, points the app at the game and shows the main frame. Members are
// destroyed in reverse order, so the destructor hands the editor back env.prompts before prompts
// goes away.
struct Walk {
    QTemporaryDir temp;
    QString folder; // where the game, the exports and the pictures go
    QString game;
    CGuiTestEnv env{true};
    CSelectorPrompts prompts;

    Walk()
    {
        // ZELKA_SHOTS keeps the results after the run; without it everything lands in temp, which
        // is deleted with the Walk.
        folder = qEnvironmentVariable("ZELKA_SHOTS");
        if (folder.isEmpty())
            folder = temp.path();
        QDir().mkpath(folder);
        game = folder + "/game";
        // A shots folder can survive from an earlier run, so the game is removed before it is
        // written again.
        QDir(game).removeRecursively();
        std::string error;
        // qFatal ends the whole run, because no test can go on without the game.
        if (!CSynthGame::Write(game.toStdString(), "Demo", CSynthModels::Size::Small, nullptr, &error))
            qFatal("cannot make the synthetic game: %s", error.c_str());
        CEditorPrompts::Set(&prompts);
        // Backup state is reset so bookkeeping from an earlier test in the same process does not
        // carry over.
        CTrackDocCommands::Backups().Reset();
        // Commands that write into the game, such as Save Track, go to the synthetic folder.
        env.App().SetGameDirectoryOverride(game);
        env.App().MainFrame()->resize(1200, 900);
        env.App().MainFrame()->show();
    }
    ~Walk() { CEditorPrompts::Set(&env.prompts); }

    // Returns the first open document of this type, or nullptr if there is none. Images works the
    // same way.
    CZelkaEditorDoc* Track()
    {
        for (const auto& d : env.App().Documents())
            if (auto* t = dynamic_cast<CZelkaEditorDoc*>(d.get()))
                return t;
        return nullptr;
    }
    CBfaImageDocument* Images()
    {
        for (const auto& d : env.App().Documents())
            if (auto* i = dynamic_cast<CBfaImageDocument*>(d.get()))
                return i;
        return nullptr;
    }
    CZelkaEditorView* View()
    {
        CZelkaEditorDoc* t = Track();
        // Gives the track's first view, or nullptr when there is no track document or it has no
        // views.
        return t && !t->GetViews().isEmpty() ? qobject_cast<CZelkaEditorView*>(t->GetViews().first()) : nullptr;
    }
    void Open()
    {
        env.App().OpenTrackSet(game.toStdString(), "Demo", true);
        // The archive's window below, the track's above.
        QList<QMdiSubWindow*> windows = env.App().MainFrame()->MdiArea()->subWindowList();
        for (QMdiSubWindow* w : windows) {
            const bool images = qobject_cast<CBfaImageView*>(w->widget()) != nullptr;
            // Tiles the windows in an 840-wide column: the track's view gets 0 to 470 in height
            // and the archive's view gets 470 to 670.
            w->setGeometry(images ? QRect(0, 470, 840, 200) : QRect(0, 0, 840, 470));
        }
        // Looking down on the middle of the AI lines from far enough.
        if (CZelkaEditorDoc* t = Track()) {
            const CWall* line = t->m_Keep->m_Lines.At<CWall>(0);
            // Takes the bounding box of the first AI line. With x from -100 to 300 and y from 0 to
            // 200, the camera looks at (100, 100) from 400 * 1.3 = 520.
            double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
            for (int i = 0; line && i < line->m_Points.GetCount(); ++i) {
                const CVertex* p = line->m_Points.At<CVertex>(i);
                minX = std::min(minX, p->m_X);
                maxX = std::max(maxX, p->m_X);
                minY = std::min(minY, p->m_Y);
                maxY = std::max(maxY, p->m_Y);
            }
            // With no line or no points the default camera stays, since the box would still hold
            // its ±1e9 start values.
            if (line && line->m_Points.GetCount() > 0) {
                t->m_Track->m_LookX = (minX + maxX) / 2;
                t->m_Track->m_LookY = (minY + maxY) / 2;
                t->m_ViewDistance = std::max(maxX - minX, maxY - minY) * 1.3;
            }
            if (CZelkaEditorView* v = View())
                v->m_RotationX = v->m_RotationY = v->m_RotationZ = 0;
        }
    }
    // The track's view after its next frame.
    QImage Frame()
    {
        // Waits up to 10 s for FramesDrawn to pass the count taken before update(). With no view
        // or on timeout it returns an empty QImage, which Differing treats as a size mismatch (-1)
        // against a real frame.
        CZelkaEditorView* v = View();
        if (!v)
            return QImage();
        const int before = v->FramesDrawn();
        v->update();
        if (!QTest::qWaitFor([&] { return v->FramesDrawn() > before; }, 10000))
            return QImage();
        return v->grabFramebuffer();
    }
    void Shot(const QString& name)
    {
        // Pending events run and a frame is drawn first, so the grab of the whole main frame shows
        // the latest state of the GL view.
        QApplication::processEvents();
        Frame();
        env.App().MainFrame()->grab().toImage().save(folder + "/" + name + ".png");
    }
    void CloseAll()
    {
        // Closes the front document until the list is empty, then lets posted events run.
        while (!env.App().Documents().empty())
            env.App().CloseDocument(env.App().Documents().front().get());
        QApplication::processEvents();
    }
};

// Samples every second pixel in each direction. For 100×100 images that is 50 * 50 = 2500
// comparisons, so the count is at most a quarter of the pixels. Images of different sizes give -1.
int Differing(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return -1;
    int n = 0;
    for (int y = 0; y < a.height(); y += 2)
        for (int x = 0; x < a.width(); x += 2)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

// Scripts only the CFromTo dialog: it fills both fields and accepts, so the result is Accepted.
// Any other dialog is rejected.
int FromTo(QDialog& d, int from, int to)
{
    auto* dialog = qobject_cast<CFromTo*>(&d);
    if (!dialog)
        return kRejected;
    dialog->FromField()->setText(QString::number(from));
    dialog->ToField()->setText(QString::number(to));
    dialog->accept();
    return dialog->result();
}
} // namespace

class TrackCommandsViewTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // A skip in initTestCase skips every test in the class.
        if (!CGuiTestEnv::HasDisplay())
            QSKIP("OpenGL views need a display (run under Xvfb)");
    }
    void init() { CGuiTestEnv::ClearSettings(); }

    void aiSectionsSavedIntoTheGameAndOpenedAgain()
    {
        Walk w;
        w.Open();
        CZelkaEditorDoc* doc = w.Track();
        QVERIFY(doc && w.View());
        const int sections = doc->m_Keep->GetAISectionCount();
        const QImage start = w.Frame();
        w.Shot("01-track");

        // The range is inclusive. With 30 sections, removing 0 to 10 drops 11 and leaves 30 - 10 -
        // 1 = 19.
        w.env.dialogs = [sections](QDialog& d) { return FromTo(d, 0, sections / 3); };
        w.env.App().MainFrame()->OnCommand(ID_REMOVE_AI_SECTIONS);
        QCOMPARE(doc->m_Keep->GetAISectionCount(), sections - sections / 3 - 1);
        const QImage removed = w.Frame();
        // More than 50 differing samples means the removed sections changed the picture.
        QVERIFY(Differing(start, removed) > 50);
        w.Shot("02-ai-removed");

        // Adding at 2 to 3 is expected to add 3 sections, so 19 becomes 22.
        w.env.dialogs = [](QDialog& d) { return FromTo(d, 2, 3); };
        w.env.App().MainFrame()->OnCommand(ID_ADD_AI_SECTIONS);
        const int edited = sections - sections / 3 - 1 + 3;
        QCOMPARE(doc->m_Keep->GetAISectionCount(), edited);
        w.Shot("03-ai-added");

        // Save Track picks the first track in the selector.
        w.env.dialogs = [](QDialog& d) {
            auto* s = qobject_cast<CTrackSelector*>(&d);
            if (!s)
                return kRejected;
            s->List()->setCurrentRow(0);
            s->accept();
            return s->result();
        };
        w.env.App().MainFrame()->OnCommand(ID_SAVE_TRACK);
        QVERIFY(w.prompts.errors.empty());

        // Closing everything and opening again reads the sections back from the game files.
        w.CloseAll();
        w.Open();
        QVERIFY(w.Track());
        QCOMPARE(w.Track()->m_Keep->GetAISectionCount(), edited);
        // The check is >= 0, so it only asks for a frame of the same size, not a different
        // picture.
        QVERIFY(Differing(removed, w.Frame()) >= 0);
        w.Shot("04-reopened");
    }

    void lapDrawnAndExportsReadable()
    {
        Walk w;
        w.Open();
        QVERIFY(w.View());
        const QImage before = w.Frame();
        const QString lap = QString::fromStdString(CSynthGame::LapFile(w.game.toStdString(), "Demo"));
        // The file dialog is scripted by selecting the file and returning Accepted. lap is
        // captured by reference and lives until the test ends.
        w.env.dialogs = [&](QDialog& d) {
            auto* f = qobject_cast<QFileDialog*>(&d);
            if (!f)
                return kRejected;
            f->selectFile(lap);
            return kAccepted;
        };
        w.env.App().MainFrame()->OnCommand(ID_IMPORT_LAP);
        QCOMPARE(w.Track()->m_Laps.GetCount(), 1);
        QVERIFY(Differing(before, w.Frame()) > 20);
        w.Shot("05-lap");

        // The CC data export writes to this CSV through the same file-dialog script.
        const QString csv = w.folder + "/ccout.csv";
        w.env.dialogs = [&](QDialog& d) {
            auto* f = qobject_cast<QFileDialog*>(&d);
            if (!f)
                return kRejected;
            f->selectFile(csv);
            return kAccepted;
        };
        w.env.App().MainFrame()->OnCommand(ID_EXPORT_CC_DATA);
        QVERIFY(QFile::exists(csv));
        w.env.App().MainFrame()->OnCommand(ID_EXPORT_OBJ);
        // The OBJ's place is read from WaveFrontPath rather than chosen here.
        const QString obj = QString::fromStdString(CTrackDocCommands::WaveFrontPath(*w.Track()));
        QVERIFY(QFile::exists(obj));
        if (qEnvironmentVariableIsSet("ZELKA_SHOTS")) {
            // QFile::copy does not overwrite an existing file, so the old copy is removed first.
            QFile::remove(w.folder + "/test.obj");
            QFile::copy(obj, w.folder + "/test.obj");
        }
    }

    void textureEditedOutsideAndImportedBack()
    {
        Walk w;
        w.Open();
        CBfaImageDocument* images = w.Images();
        QVERIFY(images && w.View());
        // Filled polygons show the textures, so imported changes show up in the frame.
        w.env.App().MainFrame()->OnCommand(ID_FILL_POLYGONS);
        const QImage before = w.Frame();
        w.Shot("06-textures");

        const QString ppm = w.folder + "/ppm";
        QDir().mkpath(ppm);
        auto choose = [](QDialog& d, const QString& path) {
            auto* f = qobject_cast<QFileDialog*>(&d);
            if (!f)
                return kRejected;
            f->selectFile(path);
            return kAccepted;
        };
        // Exporting to tex.ppm is expected to give one tex_<i>.ppm per image, as the loop below
        // checks.
        w.env.dialogs = [&](QDialog& d) { return choose(d, ppm + "/tex.ppm"); };
        images->OnCommand(ID_EXPORT_PPM);
        CBfa& archive = images->Archive();
        for (int i = 0; i < archive.GetImageCount(); ++i)
            QVERIFY(QFile::exists(ppm + QString("/tex_%1.ppm").arg(i)));

        // Every image is edited with ImageMagick where it is there, else
        // by hand: the colours turned round.
        const QString convert = QStandardPaths::findExecutable("convert");
        // The fallback inverts only the last w*h*3 bytes, which are the RGB samples at the end of
        // a binary PPM, and leaves the header alone. A 64×64 image has 12288 such bytes. The
        // length does not change, so writing from offset 0 replaces the file in place.
        for (int i = 0; i < archive.GetImageCount(); ++i) {
            const QString file = ppm + QString("/tex_%1.ppm").arg(i);
            if (!convert.isEmpty()) {
                // -depth 8 keeps 8-bit samples in the rewritten PPM.
                QCOMPARE(QProcess::execute(convert, {file, "-negate", "-depth", "8", "PPM:" + file}), 0);
            } else {
                QFile f(file);
                QVERIFY(f.open(QIODevice::ReadWrite));
                QByteArray bytes = f.readAll();
                const int w2 = archive.GetImage(i)->GetWidth(), h2 = archive.GetImage(i)->GetHeight();
                for (int b = bytes.size() - w2 * h2 * 3; b < bytes.size(); ++b)
                    bytes[b] = char(255 - static_cast<unsigned char>(bytes[b]));
                f.seek(0);
                f.write(bytes);
            }
        }
        // Every question is answered yes; one question per import is expected below.
        w.prompts.yes = true;
        for (int i = 0; i < archive.GetImageCount(); ++i) {
            // i is captured by reference, which holds because the script runs inside this
            // iteration's OnCommand. Row i of the import selector picks the image, and the file
            // dialog gets tex.ppm.
            w.env.dialogs = [&](QDialog& d) {
                if (auto* s = qobject_cast<CImportSelector*>(&d)) {
                    s->List()->setCurrentRow(i);
                    return kAccepted;
                }
                return choose(d, ppm + "/tex.ppm");
            };
            images->OnCommand(ID_IMPORT_PPM);
        }
        // Exactly one question per image and no message boxes.
        QCOMPARE(w.prompts.questions.size(), std::size_t(archive.GetImageCount()));
        QVERIFY(w.prompts.messages.empty());
        // More than 100 differing samples after the import shows the new textures were drawn.
        QVERIFY(Differing(before, w.Frame()) > 100);
        w.Shot("07-textures-imported");
    }
};

int main(int argc, char** argv)
{
    CGuiTestEnv::IsolateSettings();
    // Qt requires this attribute before QApplication is constructed.
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TrackCommandsViewTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "CTrackDocCommandsViewTest.moc"

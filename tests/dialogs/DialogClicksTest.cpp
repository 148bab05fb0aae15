// The Track Selector as a person uses it (mouse and keys on the real
// widgets), reopening a track that holds changes, the tree entries of closed
// documents and the warnings about damaged files.
#include "CGuiTestSupport.h"

#include "CAutosave.h"
#include "CAutosaveDialog.h"
#include "CBfpKeep.h"
#include "CCommandIds.h"
#include "CMainFrame.h"
#include "CMovePointCommand.h"
#include "CObjectTreeModel.h"
#include "CQtSettings.h"
#include "CTrackSelector.h"
#include "CVertex.h"
#include "CWall.h"
#include "CZelkaEditorApp.h"
#include "CZelkaEditorDoc.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QSettings>
#include <QSpinBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <random>

namespace {
// Result values for Run and the dialog handlers; Run also gives kRejected when a gesture leaves
// the selector open.
const int kAccepted = QDialog::Accepted;
const int kRejected = QDialog::Rejected;

// The rectangle is in the viewport's coordinates, which is why every click on a row is sent to the
// list's viewport and not to the list itself.
QPoint RowCentre(QListWidget* list, int row) { return list->visualItemRect(list->item(row)).center(); }

// What the window system sends for a double click: press, release, the
// double click (in place of the second press), release.
void DoubleClick(QWidget* w, QPoint at)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, at);
    QTest::mouseDClick(w, Qt::LeftButton, {}, at);
    QTest::mouseRelease(w, Qt::LeftButton, {}, at);
}

// Everything one person does with the selector, from the moment it shows.
using Gesture = std::function<void(CTrackSelector&)>;

// Always row 0: each selector here lists one track, as the test checks before every case.
void ClickRow(CTrackSelector& s)
{
    QTest::mouseClick(s.List()->viewport(), Qt::LeftButton, {}, RowCentre(s.List(), 0));
}
void ClickOk(CTrackSelector& s)
{
    // A disabled OK is not clicked, so the dialog stays open and Run reports it as rejected.
    if (s.OkButton()->isEnabled())
        QTest::mouseClick(s.OkButton(), Qt::LeftButton);
}
void Key(CTrackSelector& s, int key)
{
    // Keys go where a keyboard would send them, to the focused widget, so Return reaches the
    // default button through whatever holds focus; the list is used only when nothing has focus.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : s.List();
    QTest::keyClick(target, static_cast<Qt::Key>(key));
}

// Shows the selector as exec() would, lets the gesture run and gives what
// exec() would have returned; a dialog still open counts as rejected.
int Run(CTrackSelector& s, const Gesture& gesture)
{
    // Showing, activating and focusing the list puts keyboard focus where a person would find it
    // when the dialog opens.
    s.show();
    s.activateWindow();
    s.List()->setFocus();
    // Clicks of the gesture before are not taken for half a double click.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    // The gesture may close the dialog through accept or reject, or leave it open.
    gesture(s);
    QApplication::processEvents();
    // A hidden dialog reports the result set by accept or reject; a visible one was never
    // answered.
    const int result = s.isVisible() ? kRejected : s.result();
    // Hidden again, so no window stays on screen after the case.
    s.hide();
    return result;
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    // QFile opened WriteOnly replaces any earlier content of the file.
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Counts the top-level tree entries whose text begins with prefix; a reopen that added entries
// instead of replacing them would give 2 instead of 1.
int CountTop(CObjectTreeModel& tree, const std::string& prefix)
{
    int n = 0;
    const TreeEntry root = tree.GetRootEntry();
    for (int i = 0; i < tree.GetChildCount(root); ++i)
        n += tree.GetText(tree.GetChild(root, i)).compare(0, prefix.size(), prefix) == 0;
    return n;
}

// Answers the Track Selector by clicking the first track and OK, and the
// "Save changes" box by clicking the given button.
int ClickThrough(QDialog& d, QMessageBox::StandardButton answer, int* questions)
{
    // Which dialog came up decides the answer; any other kind is rejected unseen.
    if (auto* s = qobject_cast<CTrackSelector*>(&d))
        return Run(*s, [](CTrackSelector& t) {
            ClickRow(t);
            ClickOk(t);
        });
    if (auto* box = qobject_cast<QMessageBox*>(&d)) {
        // Each message box counts as one question, so a test can tell whether a "Save changes" box
        // was shown at all.
        ++*questions;
        box->show();
        QApplication::processEvents();
        QTest::mouseClick(box->button(answer), Qt::LeftButton);
        QApplication::processEvents();
        // The box's result is what the code that opened it receives, as exec() would have returned
        // it.
        return box->result();
    }
    return kRejected;
}
} // namespace

// Each private slot runs as one test, in a fresh CGuiTestEnv of its own.
class DialogClicksTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { CGuiTestEnv::GameDir(); }

    // Edit > "Autosave...": the seconds typed and OK clicked are stored
    // where the start-up reads them and in force at once; 0 turns autosave
    // off and takes away what it had written; Cancel changes nothing.
    void autosaveIntervalFromTheEditMenu_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("seconds"); // in force afterwards
        QTest::newRow("90 seconds") << "90" << true << 90;
        QTest::newRow("off") << "0" << true << 0;
        QTest::newRow("cancelled") << "5" << false << 30;
    }
    void autosaveIntervalFromTheEditMenu()
    {
        QFETCH(QString, typed);
        QFETCH(bool, ok);
        QFETCH(int, seconds);
        // Stored preferences are cleared so the interval starts at the default, which is checked
        // below.
        QSettings(QSettings::UserScope, "RuvedAdoravAdozavud", "ZelkaEditor").clear();
        {
            // The environment lives in this block so it is gone before the second one starts, as a
            // new run of the editor would.
            CGuiTestEnv env;
            CZelkaEditorDoc* doc = OpenDemo(env);
            QVERIFY(doc);
            CAutosave* autosave = env.App().Autosave();
            QVERIFY(autosave);
            QCOMPARE(autosave->Interval(), CAutosave::kDefaultSeconds);
            // Unsaved work already kept for recovery.
            doc->SetModifiedFlag(true);
            // Unsaved work is written for recovery first, so the "off" row can check that it is
            // removed.
            QVERIFY(autosave->SaveNow(doc));
            const std::string key = autosave->KeyOf(doc).toStdString();
            QVERIFY(env.App().Recovery()->Holds(key));

            int shown = -1;
            env.dialogs = [&](QDialog& d) {
                auto* dialog = qobject_cast<CAutosaveDialog*>(&d);
                if (!dialog)
                    return kRejected;
                dialog->show();
                QSpinBox* field = dialog->SecondsField();
                // Read before any typing: the value the dialog proposes.
                shown = field->value();
                field->setFocus();
                // Ctrl+A selects what the field already holds, so the typed digits replace it
                // instead of being added to it.
                QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(field, typed);
                auto* buttons = dialog->findChild<QDialogButtonBox*>();
                QTest::mouseClick(buttons->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel),
                                  Qt::LeftButton);
                // The result is read after the button has closed the dialog.
                return dialog->result();
            };
            QAction* item = MenuAction(*env.App().MainFrame(), {"Edit", "Autosave..."});
            QVERIFY(item);
            // The menu item's enabled state is refreshed before it is checked.
            env.App().MainFrame()->UpdateCommandUI();
            QVERIFY(item->isEnabled());
            item->trigger();
            // The "cancelled" row expects 30 in force, so the default proposed here is 30 seconds.
            QCOMPARE(shown, CAutosave::kDefaultSeconds);
            QCOMPARE(autosave->Interval(), seconds);
            // With -1 as the fallback, a cancelled dialog must have stored nothing at all.
            QCOMPARE(env.App().Settings().GetInt("Preferences", "AutosaveSeconds", -1), ok ? seconds : -1);
            // Only an interval of 0 removes the recovery copy; 90 seconds keeps it.
            QCOMPARE(env.App().Recovery()->Holds(key), seconds != 0);
        }
        // The next run starts with it.
        CGuiTestEnv next;
        // For the "cancelled" row nothing was stored, so the next run also starts at the default.
        QCOMPARE(next.App().Autosave()->Interval(), seconds);
    }

    void trackSelectorAnswersTheMouseAndTheKeys()
    {
        // One gesture with the result and the m_SelectedTrack it must leave; an empty track means
        // nothing was chosen.
        struct Case {
            const char* name;
            bool requireTrack;
            Gesture gesture;
            int result;
            const char* track;
        };
        const Case cases[] = {
            // The row that is already current (the only track) takes a click.
            {"click the row, click OK", true,
             [](CTrackSelector& s) {
                 ClickRow(s);
                 ClickOk(s);
             },
             kAccepted, "Demo"},
            {"click the row, Return", true,
             [](CTrackSelector& s) {
                 ClickRow(s);
                 Key(s, Qt::Key_Return);
             },
             kAccepted, "Demo"},
            {"double-click the row", true,
             [](CTrackSelector& s) { DoubleClick(s.List()->viewport(), RowCentre(s.List(), 0)); }, kAccepted, "Demo"},
            {"Space on the current row, Return", true,
             [](CTrackSelector& s) {
                 // NoUpdate makes row 0 current without selecting it, so Space is what chooses it.
                 s.List()->selectionModel()->setCurrentIndex(s.List()->model()->index(0, 0),
                                                             QItemSelectionModel::NoUpdate);
                 Key(s, Qt::Key_Space);
                 Key(s, Qt::Key_Return);
             },
             kAccepted, "Demo"},
            {"nothing chosen: OK and Return do nothing", true,
             [](CTrackSelector& s) {
                 // With no row chosen OK starts disabled; the click and Return must both leave the
                 // dialog open.
                 QVERIFY(!s.OkButton()->isEnabled());
                 QTest::mouseClick(s.OkButton(), Qt::LeftButton);
                 Key(s, Qt::Key_Return);
             },
             kRejected, ""},
            {"a chosen row unchosen again (Ctrl+click) disables OK", true,
             [](CTrackSelector& s) {
                 ClickRow(s);
                 // Ctrl+click on the chosen row unchooses it again.
                 QTest::mouseClick(s.List()->viewport(), Qt::LeftButton, Qt::ControlModifier, RowCentre(s.List(), 0));
                 QVERIFY(!s.OkButton()->isEnabled());
                 ClickOk(s);
             },
             kRejected, ""},
            {"Escape", true,
             [](CTrackSelector& s) {
                 ClickRow(s);
                 // Escape rejects, yet the case expects "Demo" in m_SelectedTrack: the chosen
                 // track is still recorded.
                 Key(s, Qt::Key_Escape);
             },
             kRejected, "Demo"},
        };
        for (const Case& c : cases) {
            // A new selector for each case, so no selection or result carries over.
            CTrackSelector selector(CGuiTestEnv::GameDir());
            selector.m_RequireTrack = c.requireTrack;
            QCOMPARE(selector.List()->count(), 1);
            const int result = Run(selector, c.gesture);
            // The case name in the message tells which gesture failed.
            QVERIFY2(result == c.result, c.name);
            QVERIFY2(selector.m_SelectedTrack == c.track, c.name);
        }
    }

    void openTrackIsClickedThroughAndLoadsTextures()
    {
        CGuiTestEnv env;
        // Open Track lists the tracks of the test game.
        env.App().SetGameDirectoryOverride(CGuiTestEnv::GameDir());
        int questions = 0;
        env.dialogs = [&](QDialog& d) {
            if (auto* s = qobject_cast<CTrackSelector*>(&d))
                return Run(*s, [](CTrackSelector& t) {
                    QVERIFY(t.LoadTexturesBox()->isEnabled());
                    // On the box itself, not beside its text.
                    QTest::mouseClick(t.LoadTexturesBox(), Qt::LeftButton, {},
                                      QPoint(6, t.LoadTexturesBox()->height() / 2));
                    // Checked so a click beside the box, which would leave it unchecked, fails
                    // here.
                    QVERIFY(t.LoadTexturesBox()->isChecked());
                    ClickRow(t);
                    ClickOk(t);
                });
            // Any other dialog gets Cancel; the count of 0 at the end shows no question was asked.
            return ClickThrough(d, QMessageBox::Cancel, &questions);
        };
        env.App().MainFrame()->Action(ID_OPEN_TRACK)->trigger();
        // The track is the first document; loading its textures adds another.
        auto* doc = dynamic_cast<CZelkaEditorDoc*>(env.App().Documents().front().get());
        QVERIFY(doc);
        QVERIFY(doc->m_Keep->HasAILines());
        // One texture set, because the box was checked before OK.
        QCOMPARE(doc->m_Textures.GetCount(), 1);
        QCOMPARE(questions, 0);
    }

    void reopeningATrackWithChangesAsksFirst()
    {
        // A copy of the game from MakeGame, so the Save step writes there and not to the shared
        // game.
        QTemporaryDir root;
        const QString game = MakeGame(root);
        CGuiTestEnv env;
        env.App().SetGameDirectoryOverride(game);
        int questions = 0;
        QMessageBox::StandardButton answer = QMessageBox::Cancel;
        // The handler captures answer by reference, so each later assignment changes the reply to
        // the next box.
        env.dialogs = [&](QDialog& d) { return ClickThrough(d, answer, &questions); };
        CObjectTreeModel& tree = *env.App().ObjectTree();

        env.App().OnOpenTrack();
        QCOMPARE(env.App().Documents().size(), std::size_t(1));
        auto* doc = dynamic_cast<CZelkaEditorDoc*>(env.App().Documents().front().get());
        QVERIFY(doc);
        CBfpKeep* keep = doc->m_Keep.get();
        CVertex* point = keep->GetLine(0)->m_Points.At<CVertex>(0);
        const double x = point->m_X;
        // A move made through the command stack, so it can be undone and marks the document
        // modified.
        QVERIFY(doc->Commands().Do(std::make_unique<CMovePointCommand>(point, x + 7, point->m_Y, point->m_Z)));
        QVERIFY(doc->IsModified());

        // Cancel: everything stays as it was.
        env.App().OnOpenTrack();
        QCOMPARE(questions, 1);
        QCOMPARE(env.App().Documents().size(), std::size_t(1));
        // The same document object, not a reloaded copy.
        QCOMPARE(env.App().Documents().front().get(), static_cast<CDocument*>(doc));
        QCOMPARE(doc->m_Keep.get(), keep);
        QCOMPARE(point->m_X, x + 7);
        QVERIFY(doc->IsModified());
        QVERIFY(doc->Commands().CanUndo());

        // Discard: the track is read again from the game's files, listed
        // once.
        answer = QMessageBox::Discard;
        env.App().OnOpenTrack();
        QCOMPARE(questions, 2);
        QCOMPARE(env.App().Documents().size(), std::size_t(1));
        // Discard replaced the document, so it is looked up again before use.
        doc = dynamic_cast<CZelkaEditorDoc*>(env.App().Documents().front().get());
        QVERIFY(!doc->IsModified());
        QCOMPARE(doc->m_Keep->GetLine(0)->m_Points.At<CVertex>(0)->m_X, x);
        // Each top-level entry once: the reload replaced the old entries instead of adding new
        // ones.
        QCOMPARE(CountTop(tree, "Zelka Free File "), 1);
        QCOMPARE(CountTop(tree, "Zelka Track Demo"), 1);
        QCOMPARE(CountTop(tree, "Zelka Keep File "), 1);

        // Save: both of the track's files are written first, then read
        // again.
        point = doc->m_Keep->GetLine(0)->m_Points.At<CVertex>(0);
        QVERIFY(doc->Commands().Do(std::make_unique<CMovePointCommand>(point, x + 9, point->m_Y, point->m_Z)));
        answer = QMessageBox::Save;
        env.App().OnOpenTrack();
        QCOMPARE(questions, 3);
        doc = dynamic_cast<CZelkaEditorDoc*>(env.App().Documents().front().get());
        QVERIFY(!doc->IsModified());
        // Compared within 1e-4 instead of exactly, as the value has been written to the files and
        // read back.
        QVERIFY(std::abs(doc->m_Keep->GetLine(0)->m_Points.At<CVertex>(0)->m_X - (x + 9)) < 1e-4);

        // Unchanged: no question.
        env.App().OnOpenTrack();
        // An unmodified document is reopened without asking.
        QCOMPARE(questions, 3);
        QCOMPARE(CountTop(tree, "Zelka Free File "), 1);
    }

    void closingADocumentTakesItsEntriesAlong()
    {
        CGuiTestEnv env;
        env.App().SetGameDirectoryOverride(CGuiTestEnv::GameDir());
        CObjectTreeModel& tree = *env.App().ObjectTree();
        // Root entries present before any document is open.
        const int before = tree.GetChildCount(tree.GetRootEntry());
        env.App().OpenTrackSet(CGuiTestEnv::GameDir().toStdString(), "Demo", true);
        // The track document and its textures document.
        QCOMPARE(env.App().Documents().size(), std::size_t(2)); // the track and its textures
        auto* doc = dynamic_cast<CZelkaEditorDoc*>(env.App().Documents().front().get());
        // A point entry to hold on to.
        doc->m_Keep->ExpandSubTree(tree, doc->m_Keep->GetTreeEntry());
        QVERIFY(tree.GetChildCount(doc->m_Keep->GetTreeEntry()) > 1);
        QVERIFY(tree.GetChildCount(tree.GetRootEntry()) > before + 3);
        const TreeEntry keepEntry = doc->m_Keep->GetTreeEntry();
        // The front document is closed until none is left.
        while (!env.App().Documents().empty())
            env.App().CloseDocument(env.App().Documents().front().get());
        // Events are processed for 20 ms before the tree is checked.
        QTest::qWait(20);
        QCOMPARE(tree.GetChildCount(tree.GetRootEntry()), before);
        // The entry handle kept from before no longer exists and carries no data.
        QVERIFY(!tree.Exists(keepEntry));
        QCOMPARE(tree.GetEntryData(keepEntry), static_cast<CDisplayItem*>(nullptr));
    }

    void damagedFilesSayWhatIsWrongAndStillOpen()
    {
        QTemporaryDir root;
        const QString game = CGuiTestEnv::GameDir();
        // A fixed seed gives the same noise on every run.
        std::mt19937 random(7);
        QByteArray noise(64 * 1024, 0);
        for (char& c : noise)
            c = static_cast<char>(random() & 0xFF);
        const QByteArray archive = ReadFile(game + "/Data/BFAs/Demo.bfa");
        const QByteArray keep = ReadFile(game + "/Data/BigFiles/Data/Demo_Keep.bfp");
        struct Case {
            QString name;
            QByteArray bytes;
            const char* says;
        };
        const Case cases[] = {
            {"noise.bfa", noise, "ends early"},
            {"cut.bfa", archive.left(archive.size() / 2), "ends early"},
            {"noise.bfp", noise, "ends early"},
            {"noise.m3d", noise, "ends early"},
            // A whole model followed by much more than it.
            {"padded.bfp", ReadFile(game + "/Data/Cars/MainCar7.m3d") + QByteArray(400000, '\0'), "kept unread"},
            {"Cut_Keep.bfp", keep.left(3000), "Mismatch"},
        };
        for (const Case& c : cases) {
            CGuiTestEnv env;
            const QString path = root.path() + "/" + c.name;
            WriteBytes(path, c.bytes);
            // A damaged file still opens; only the message tells what is wrong.
            QVERIFY2(env.App().OpenDocumentFile(path), qPrintable(c.name));
            // One box, naming the file, saying what the tool says.
            QVERIFY2(env.prompts.messages.size() == 1, qPrintable(c.name));
            const QString box = QString::fromStdString(env.prompts.messages.front());
            QVERIFY2(box.contains(path), qPrintable(box));
            QVERIFY2(box.contains(c.says), qPrintable(box));
        }
        // A whole file says nothing.
        CGuiTestEnv env;
        QVERIFY(env.App().OpenDocumentFile(game + "/Data/BFAs/Demo.bfa"));
        QVERIFY(env.App().OpenDocumentFile(game + "/Data/BigFiles/Tracks/Demo.bfp"));
        QVERIFY(env.prompts.messages.empty());
    }
};

int main(int argc, char** argv)
{
    // Settings are isolated before the application exists, so no test reads or writes the user's
    // own.
    CGuiTestEnv::IsolateSettings();
    QApplication app(argc, argv);
    DialogClicksTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "DialogClicksTest.moc"

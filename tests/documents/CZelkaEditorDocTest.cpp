// Undo and redo through the Edit menu, the modified marker of the window
// titles, and the question before a modified document's window closes.
#include "CGuiTestSupport.h"

#include "CAddAISectionsCommand.h"
#include "CBfp.h"
#include "CBfpKeep.h"
#include "CCommandIds.h"
#include "CFileBackups.h"
#include "CMainFrame.h"
#include "CRenderGeneration.h"
#include "CTrackDocCommands.h"
#include "CVertex.h"
#include "CWall.h"
#include "CZelkaEditorApp.h"
#include "CZelkaEditorDoc.h"
#include "CSynthGame.h"
#include "mfc_streambuf.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QSettings>
#include <QTest>
#include <QToolBar>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {
CVertex* LinePoint(CZelkaEditorDoc& doc, int line, int index)
{
    // Point index of AI line `line` in the keep data. The indices used below are expected to exist
    // in the Demo track.
    return doc.m_Keep->m_Lines.At<CWall>(line)->m_Points.At<CVertex>(index);
}

// Selects the point and moves it as the point editor's OK does.
void MovePoint(CZelkaEditorDoc& doc, CVertex* point, double x, double y, double z)
{
    doc.m_SelectedPoint = point;
    // The edit goes onto the document's command stack; the tests below undo it.
    doc.ApplyPointEdit(x, y, z, false);
}

QAction* Action(CGuiTestEnv& env, int id)
{
    // UpdateCommandUI runs first, so the action's enabled state and text reflect the current
    // document.
    env.App().MainFrame()->UpdateCommandUI();
    return env.App().MainFrame()->Action(id);
}

QString ChildTitle(CDocument* doc)
{
    // Title of the MDI subwindow holding the first view, or an empty string when that view is not
    // in one.
    auto* frame = qobject_cast<QMdiSubWindow*>(doc->GetViews().first()->parentWidget());
    return frame ? frame->windowTitle() : QString();
}

// Answers the close question with answer and counts the questions asked.
struct CloseAnswer {
    int answer = QMessageBox::Cancel;
    QStringList asked;
    // The answer is returned as the dialog's result. Message boxes have their text recorded, so
    // the tests can count and check the questions. Any other dialog is rejected and not recorded.
    int operator()(QDialog& d)
    {
        auto* box = qobject_cast<QMessageBox*>(&d);
        if (!box)
            return QDialog::Rejected;
        asked << box->text();
        return answer;
    }
};
} // namespace

class UndoRedoTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        QSettings(QSettings::UserScope, "RuvedAdoravAdozavud", "ZelkaEditor").clear();
        // Stored settings and backup bookkeeping are cleared so each test starts the same way.
        CTrackDocCommands::Backups().Reset();
    }

    void undoAndRedoNameTheStepAndRestoreTheData()
    {
        QTemporaryDir root;
        const QString game = MakeGame(root);
        CGuiTestEnv env;
        CZelkaEditorDoc* doc = OpenDemo(env, game);
        QVERIFY(doc);
        QAction* undo = Action(env, ID_EDIT_UNDO);
        QAction* redo = Action(env, ID_EDIT_REDO);
        QVERIFY(undo && redo);
        // With nothing to undo or redo, the texts carry no step name and both actions are
        // disabled.
        QCOMPARE(undo->text(), QString("&Undo"));
        QCOMPARE(redo->text(), QString("&Redo"));
        QVERIFY(!undo->isEnabled());
        QVERIFY(!redo->isEnabled());
        // QCOMPARE on the lists checks both the shortcuts and their order.
        QCOMPARE(undo->shortcuts(), (QList<QKeySequence>{QKeySequence("Ctrl+Z"), QKeySequence("Alt+Backspace")}));
        QCOMPARE(redo->shortcuts(), (QList<QKeySequence>{QKeySequence("Ctrl+Y"), QKeySequence("Ctrl+Shift+Z")}));
        QVERIFY(env.App().MainFrame()->MainToolBar()->actions().contains(undo));
        QVERIFY(env.App().MainFrame()->MainToolBar()->actions().contains(redo));

        CVertex* point = LinePoint(*doc, 0, 3);
        const double x = point->m_X, y = point->m_Y, z = point->m_Z;
        MovePoint(*doc, point, x + 10, y, z - 5);
        QCOMPARE(point->m_X, x + 10);
        QVERIFY(Action(env, ID_EDIT_UNDO)->isEnabled());
        QVERIFY(!Action(env, ID_EDIT_REDO)->isEnabled());
        const QString name = QString::fromStdString(doc->Commands().UndoName());
        QVERIFY(!name.isEmpty());
        // The menu text is "&Undo " followed by the step's name from the command stack.
        QCOMPARE(Action(env, ID_EDIT_UNDO)->text(), "&Undo " + name);

        // Undo puts the point back and has the views drawn again.
        const auto generation = CRenderGeneration::Current();
        Action(env, ID_EDIT_UNDO)->trigger();
        QCOMPARE(point->m_X, x);
        QCOMPARE(point->m_Z, z);
        QVERIFY(CRenderGeneration::Current() != generation);
        QVERIFY(!Action(env, ID_EDIT_UNDO)->isEnabled());
        QVERIFY(Action(env, ID_EDIT_REDO)->isEnabled());
        QCOMPARE(Action(env, ID_EDIT_REDO)->text(), "&Redo " + name);
        QCOMPARE(Action(env, ID_EDIT_UNDO)->text(), QString("&Undo"));

        Action(env, ID_EDIT_REDO)->trigger();
        QCOMPARE(point->m_X, x + 10);
        QCOMPARE(point->m_Z, z - 5);
        QVERIFY(!Action(env, ID_EDIT_REDO)->isEnabled());

        // Without a document there is nothing to undo.
        env.App().CloseDocument(doc);
        QVERIFY(env.App().Documents().empty());
        QVERIFY(!Action(env, ID_EDIT_UNDO)->isEnabled());
        QCOMPARE(Action(env, ID_EDIT_UNDO)->text(), QString("&Undo"));
    }

    void undoLetsGoOfASelectedPointThatLeavesTheData()
    {
        QTemporaryDir root;
        const QString game = MakeGame(root);
        CGuiTestEnv env;
        CZelkaEditorDoc* doc = OpenDemo(env, game);
        QVERIFY(doc);
        std::set<CVertex*> before;
        CWall* line = doc->m_Keep->m_Lines.At<CWall>(0);
        for (int i = 0; i < line->m_Points.GetCount(); ++i)
            before.insert(line->m_Points.At<CVertex>(i));
        QVERIFY(doc->Commands().Do(std::make_unique<CAddAISectionsCommand>(doc->m_Keep.get(), 2, 3)));
        CVertex* added = nullptr;
        for (int i = 0; i < line->m_Points.GetCount() && !added; ++i)
            if (!before.count(line->m_Points.At<CVertex>(i)))
                added = line->m_Points.At<CVertex>(i);
        QVERIFY(added);
        // Selecting a point that undo removes: the selection must end as nullptr rather than point
        // at removed data.
        doc->m_SelectedPoint = added;
        Action(env, ID_EDIT_UNDO)->trigger();
        QCOMPARE(doc->m_SelectedPoint, static_cast<CVertex*>(nullptr));

        // A point that stays stays selected.
        doc->m_SelectedPoint = LinePoint(*doc, 0, 0);
        Action(env, ID_EDIT_REDO)->trigger();
        QCOMPARE(doc->m_SelectedPoint, LinePoint(*doc, 0, 0));
    }

    void titlesMarkUnsavedChangesUntilTheSavePoint()
    {
        QTemporaryDir root;
        const QString game = MakeGame(root);
        CGuiTestEnv env;
        CZelkaEditorDoc* doc = OpenDemo(env, game);
        QVERIFY(doc);
        CMainFrame* frame = env.App().MainFrame();
        // Unmodified titles: the child shows the file name and the frame prefixes "ZelkaEditor -
        // ". A modified document adds "*" to both.
        QCOMPARE(ChildTitle(doc), QString("Demo.bfp"));
        QCOMPARE(frame->windowTitle(), QString("ZelkaEditor - Demo.bfp"));

        CVertex* point = LinePoint(*doc, 1, 2);
        MovePoint(*doc, point, point->m_X + 1, point->m_Y, point->m_Z);
        QVERIFY(doc->IsModified());
        QCOMPARE(ChildTitle(doc), QString("Demo.bfp*"));
        QCOMPARE(frame->windowTitle(), QString("ZelkaEditor - Demo.bfp*"));
        // Undo back to the open state clears the marker, and redo sets it again.
        frame->OnCommand(ID_EDIT_UNDO);
        QCOMPARE(ChildTitle(doc), QString("Demo.bfp"));
        QCOMPARE(frame->windowTitle(), QString("ZelkaEditor - Demo.bfp"));
        frame->OnCommand(ID_EDIT_REDO);
        QCOMPARE(ChildTitle(doc), QString("Demo.bfp*"));

        // A plain Save of the track file leaves the keep data unwritten:
        // the marker stays. Save Track writes both and ends it.
        frame->OnCommand(ID_FILE_SAVE);
        QVERIFY(doc->IsModified());
        // SaveTrackFiles moves the save point to the current step, so the marker ends here.
        QVERIFY(CTrackDocCommands::SaveTrackFiles(*doc, game.toStdString(), "Demo"));
        QVERIFY(!doc->IsModified());
        QCOMPARE(ChildTitle(doc), QString("Demo.bfp"));

        // Undoing past the save point is a change again, redoing back is not.
        frame->OnCommand(ID_EDIT_UNDO);
        QCOMPARE(ChildTitle(doc), QString("Demo.bfp*"));
        QCOMPARE(frame->windowTitle(), QString("ZelkaEditor - Demo.bfp*"));
        frame->OnCommand(ID_EDIT_REDO);
        QCOMPARE(ChildTitle(doc), QString("Demo.bfp"));
    }

    void closingAModifiedDocumentAsks_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("written");
        // Each row gives the answer to the close question, whether the document closes, and
        // whether the keep file changes on disk. Rejected, the box closed without a button, acts
        // like Cancel.
        QTest::newRow("save") << static_cast<int>(QMessageBox::Save) << true << true;
        QTest::newRow("discard") << static_cast<int>(QMessageBox::Discard) << true << false;
        QTest::newRow("cancel") << static_cast<int>(QMessageBox::Cancel) << false << false;
        QTest::newRow("box closed") << static_cast<int>(QDialog::Rejected) << false << false;
    }

    void closingAModifiedDocumentAsks()
    {
        QFETCH(int, answer);
        QFETCH(bool, closes);
        QFETCH(bool, written);
        QTemporaryDir root;
        const QString game = MakeGame(root);
        const QString keepPath = game + "/Data/BigFiles/Data/Demo_Keep.bfp";
        const QByteArray original = ReadFile(keepPath);
        CGuiTestEnv env;
        // The keep file is opened directly rather than through the track set.
        auto* doc = dynamic_cast<CZelkaEditorDoc*>(env.App().OpenDocumentFile(keepPath));
        QVERIFY(doc);
        CloseAnswer script;
        script.answer = answer;
        // std::ref makes the env call this script object, so its asked list can be read
        // afterwards; a copy would record into itself.
        env.dialogs = std::ref(script);

        CMainFrame* frame = env.App().MainFrame();
        CVertex* point = LinePoint(*doc, 0, 1);
        MovePoint(*doc, point, point->m_X, point->m_Y + 2, point->m_Z);
        frame->OnCommand(ID_FILE_CLOSE);
        // Closed windows and documents may be deleted later, so deferred deletes run before
        // Documents() is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(script.asked, QStringList{"Save changes to Demo_Keep.bfp?"});
        QCOMPARE(env.App().Documents().empty(), closes);
        QCOMPARE(ReadFile(keepPath) != original, written);
        if (written)
            QVERIFY(QFile::exists(game + "/Data/BigFiles/Data/ZelkaEditor Backups/Demo_Keep.bfp.1.bak"));
    }

    // The save of closing a track set with changed keep data writes the big
    // file and the keep file as one set: a keep file that cannot be written
    // leaves the big file as it was too, without backups, and the document
    // keeps its changes; once it can be, both go in with their backups.
    void closingWithSaveWritesTheTrackSetAsOneSet()
    {
        QTemporaryDir root;
        const QString game = MakeGame(root);
        const QString trackPath = game + "/Data/BigFiles/Tracks/Demo.bfp";
        const QString keepPath = game + "/Data/BigFiles/Data/Demo_Keep.bfp";
        const QByteArray oldTrack = ReadFile(trackPath), oldKeep = ReadFile(keepPath);
        CGuiTestEnv env;
        CZelkaEditorDoc* doc = OpenDemo(env, game);
        QVERIFY(doc);
        CVertex* point = LinePoint(*doc, 0, 1);
        MovePoint(*doc, point, point->m_X, point->m_Y + 2, point->m_Z);
        // A read-only keep file makes the set's second write fail.
        QFile::setPermissions(keepPath, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);

        // The failed save writes neither file and creates no backup folder in either directory.
        QVERIFY(!doc->SaveAllFiles());
        QVERIFY(doc->IsModified());
        QCOMPARE(ReadFile(trackPath), oldTrack);
        QCOMPARE(ReadFile(keepPath), oldKeep);
        QVERIFY(!QFileInfo::exists(game + "/Data/BigFiles/Tracks/ZelkaEditor Backups"));
        QVERIFY(!QFileInfo::exists(game + "/Data/BigFiles/Data/ZelkaEditor Backups"));
        // The box gives the program's words, then the path and the reason on the next line.
        QCOMPARE(env.prompts.messages,
                 std::vector<std::string>{"Failed to Save Keep file\n" + keepPath.toStdString() + " is read-only"});
        // The output window names the track file as held back because of the keep file, and says
        // the document keeps its changes.
        const std::string out = env.App().MainFrame()->StreamBuffer()->Text();
        QVERIFY2(out.find("Not written (another file of the set could not be written): " + trackPath.toStdString()) !=
                     std::string::npos,
                 out.c_str());
        QVERIFY(out.find("Failed to save " + trackPath.toStdString() + "; the document keeps its changes.") !=
                std::string::npos);

        QFile::setPermissions(keepPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        // Once writable, the same save writes both files, clears the marker and keeps both old
        // files as backup 1.
        QVERIFY(doc->SaveAllFiles());
        QVERIFY(!doc->IsModified());
        QVERIFY(ReadFile(keepPath) != oldKeep);
        QCOMPARE(ReadFile(game + "/Data/BigFiles/Tracks/ZelkaEditor Backups/Demo.bfp.1.bak"), oldTrack);
        QCOMPARE(ReadFile(game + "/Data/BigFiles/Data/ZelkaEditor Backups/Demo_Keep.bfp.1.bak"), oldKeep);
    }

    void quittingAsksForEachModifiedDocumentAndCancelStaysOpen()
    {
        QTemporaryDir root;
        const QString game = MakeGame(root);
        CGuiTestEnv env;
        CZelkaEditorDoc* doc = OpenDemo(env, game);
        QVERIFY(doc);
        CMainFrame* frame = env.App().MainFrame();
        CloseAnswer script;
        env.dialogs = std::ref(script);
        // Nothing changed: quitting asks nothing.
        QVERIFY(frame->close());
        QVERIFY(script.asked.isEmpty());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(env.App().Documents().empty());

        // Reopened and modified: Cancel makes close() return false, asks once with the track's
        // name, and keeps the document.
        doc = OpenDemo(env, game);
        CVertex* point = LinePoint(*doc, 0, 1);
        MovePoint(*doc, point, point->m_X, point->m_Y + 2, point->m_Z);
        script.answer = QMessageBox::Cancel;
        QVERIFY(!frame->close());
        QCOMPARE(script.asked, QStringList{"Save changes to Demo.bfp?"});
        QCOMPARE(env.App().Documents().size(), std::size_t(1));

        // A save that fails keeps the program open as well.
        script.answer = QMessageBox::Save;
        // A path inside a folder that does not exist makes the save fail, so close() again returns
        // false.
        doc->SetPathName(root.path() + "/no/such/folder/Demo.bfp");
        QVERIFY(!frame->close());
        QCOMPARE(env.App().Documents().size(), std::size_t(1));

        // Discard closes without writing.
        script.answer = QMessageBox::Discard;
        QVERIFY(frame->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(env.App().Documents().empty());
    }

    void aDocumentInTwoWindowsIsAskedAboutOnce()
    {
        QTemporaryDir root;
        const QString game = MakeGame(root);
        CGuiTestEnv env;
        CZelkaEditorDoc* doc = OpenDemo(env, game);
        QVERIFY(doc);
        CMainFrame* frame = env.App().MainFrame();
        // A second window on the same document: two views, one document.
        frame->OnCommand(ID_WINDOW_NEW);
        QCOMPARE(doc->GetViews().size(), 2);
        CVertex* point = LinePoint(*doc, 0, 1);
        MovePoint(*doc, point, point->m_X, point->m_Y + 2, point->m_Z);
        CloseAnswer script;
        env.dialogs = std::ref(script);

        // Quitting: one question, and Cancel keeps both windows.
        QVERIFY(!frame->close());
        QCOMPARE(script.asked.size(), 1);
        QCOMPARE(frame->MdiArea()->subWindowList().size(), 2);

        // Closing one window asks nothing; the last one asks, even before
        // the first is deleted.
        QVERIFY(frame->MdiArea()->subWindowList().first()->close());
        QCOMPARE(script.asked.size(), 1);
        QVERIFY(!frame->MdiArea()->subWindowList().last()->close());
        QCOMPARE(script.asked.size(), 2);
        script.answer = QMessageBox::Discard;
        QVERIFY(frame->close());
        QCOMPARE(script.asked.size(), 3);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(env.App().Documents().empty());
    }

    // What the keep file's reader reports about a damaged file comes
    // together in one box that names the file, each line also in the
    // output window, in the reader's order.
    void aDamagedKeepFileIsReportedInOneBoxNamingTheFile()
    {
        QTemporaryDir root;
        const QString game = MakeGame(root);
        const std::string keepPath = (game + "/Data/BigFiles/Data/Demo_Keep.bfp").toStdString();
        const QByteArray whole = ReadFile(QString::fromStdString(keepPath));
        // A cut that leaves a section size mismatch and a short read.
        std::vector<std::uint8_t> cut;
        std::vector<std::string> lines;
        // Tries cuts at a quarter, a half and three quarters of the file plus one byte until the
        // reader reports messages and a short read. A 1000-byte file gives 251, 501, then 751
        // bytes.
        for (int quarter = 1; quarter < 4 && lines.empty(); ++quarter) {
            cut.assign(whole.begin(), whole.begin() + whole.size() * quarter / 4 + 1);
            CBfpKeep probe;
            probe.LoadFromBuffer(cut);
            if (probe.LoadMessages().empty() || !probe.m_ReadShort)
                continue;
            for (const std::string& m : probe.LoadMessages())
                lines.push_back(keepPath + ": " + m);
            lines.push_back(keepPath + " ends early; only what was in it is kept");
        }
        QVERIFY(!lines.empty());
        QFile file(QString::fromStdString(keepPath));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The keep file on disk is replaced by the cut bytes.
        file.write(reinterpret_cast<const char*>(cut.data()), static_cast<qint64>(cut.size()));
        file.close();

        CGuiTestEnv env;
        QVERIFY(env.App().OpenDocumentFile(QString::fromStdString(keepPath)));
        std::string box;
        for (const std::string& line : lines)
            box += (box.empty() ? "" : "\n") + line;
        QCOMPARE(env.prompts.messages, std::vector<std::string>{box});
        const std::string output = env.App().MainFrame()->StreamBuffer()->Text();
        std::size_t at = 0;
        for (const std::string& line : lines) {
            // Each line must appear as a warning ending in "\r\n". Searching on from the previous
            // match checks the reader's order.
            at = output.find("warning: " + line + "\r\n", at);
            QVERIFY2(at != std::string::npos, line.c_str());
        }
    }

    void saveKeepsOneBackupPerRunAndSaysWhere()
    {
        QTemporaryDir root;
        const QString game = MakeGame(root);
        const QString keepPath = game + "/Data/BigFiles/Data/Demo_Keep.bfp";
        const QByteArray original = ReadFile(keepPath);
        CGuiTestEnv env;
        auto* doc = dynamic_cast<CZelkaEditorDoc*>(env.App().OpenDocumentFile(keepPath));
        QVERIFY(doc);
        CMainFrame* frame = env.App().MainFrame();
        // Two move-and-save rounds on the same point, each moving it +2 in y. Both run in one
        // program run, so one numbered backup is expected, not a second one.
        for (int save = 0; save < 2; ++save) {
            CVertex* point = LinePoint(*doc, 0, 1);
            MovePoint(*doc, point, point->m_X, point->m_Y + 2, point->m_Z);
            frame->OnCommand(ID_FILE_SAVE);
            QVERIFY(!doc->IsModified());
        }
        const QString backups = game + "/Data/BigFiles/Data/ZelkaEditor Backups";
        // The run's backup, and the original kept beside the numbered ones:
        // both the old file itself under other names, not copies.
        QCOMPARE(QDir(backups).entryList(QDir::Files),
                 (QStringList{"Demo_Keep.bfp.1.bak", "Demo_Keep.bfp.original.bak"}));
        QCOMPARE(ReadFile(backups + "/Demo_Keep.bfp.1.bak"), original);
        QCOMPARE(ReadFile(backups + "/Demo_Keep.bfp.original.bak"), original);
        // equivalent() shows the two names are one file on disk, not two copies.
        QVERIFY(std::filesystem::equivalent((backups + "/Demo_Keep.bfp.1.bak").toStdString(),
                                            (backups + "/Demo_Keep.bfp.original.bak").toStdString()));
        const std::string output = frame->StreamBuffer()->Text();
        QVERIFY(output.find("Backup of " + keepPath.toStdString() + " kept as ") != std::string::npos);
        QVERIFY(output.find("Demo_Keep.bfp.1.bak") != std::string::npos);
        QVERIFY(output.find("Demo_Keep.bfp.original.bak until you delete it") != std::string::npos);

        // Undoing both moves and saving writes the original bytes.
        frame->OnCommand(ID_EDIT_UNDO);
        frame->OnCommand(ID_EDIT_UNDO);
        frame->OnCommand(ID_FILE_SAVE);
        QCOMPARE(ReadFile(keepPath), original);
    }

    // Every kind of document, saved over its own file or saved as another
    // existing file, keeps the file it replaces and names both files in the
    // output window.
    void everySaveKeepsABackupOfTheFileItReplaces_data()
    {
        QTest::addColumn<QString>("file");   // opened, in the game folder
        QTest::addColumn<QString>("target"); // saved over; empty: itself
        QTest::addColumn<bool>("car");
        QTest::newRow("texture archive") << "Data/BFAs/Demo.bfa"
                                         << "" << false;
        QTest::newRow("track big file") << "Data/BigFiles/Tracks/Demo.bfp"
                                        << "" << false;
        QTest::newRow("keep file") << "Data/BigFiles/Data/Demo_Keep.bfp"
                                   << "" << false;
        // Two rows open the same model file, one as a plain document and one through OpenCar.
        QTest::newRow("model") << "Data/Cars/MainCar7.m3d"
                               << "" << false;
        QTest::newRow("car") << "Data/Cars/MainCar7.m3d"
                             << "" << true;
        // Saved as another existing file, the backup goes beside the target under the target's
        // name.
        QTest::newRow("archive saved as another archive") << "Data/BFAs/Demo.bfa"
                                                          << "Data/BFAs/MainCar7.bfa" << false;
        QTest::newRow("big file saved as another") << "Data/BigFiles/Tracks/Demo.bfp"
                                                   << "Data/Cars/MainCar7.m3d" << false;
    }
    void everySaveKeepsABackupOfTheFileItReplaces()
    {
        QFETCH(QString, file);
        QFETCH(QString, target);
        QFETCH(bool, car);
        QTemporaryDir root;
        const QString game = MakeGame(root);
        const QString path = game + "/" + file;
        // over is the file that gets replaced: the target when given, else the opened file.
        const QString over = target.isEmpty() ? path : game + "/" + target;
        const QByteArray original = ReadFile(over);
        CGuiTestEnv env;
        CDocument* doc = car ? env.App().OpenCar(path) : env.App().OpenDocumentFile(path);
        QVERIFY(doc);
        // The flag is set so the save has something to write.
        doc->SetModifiedFlag(true);
        QVERIFY(env.App().SaveDocument(doc, over));
        QVERIFY(!doc->IsModified());
        const QString name = QFileInfo(over).fileName();
        // Data/BFAs/Demo.bfa gives Data/BFAs/ZelkaEditor Backups/Demo.bfa.1.bak.
        const QString backup = QFileInfo(over).absolutePath() + "/ZelkaEditor Backups/" + name + ".1.bak";
        QCOMPARE(ReadFile(backup), original);
        const std::string output = env.App().MainFrame()->StreamBuffer()->Text();
        QVERIFY2(output.find("Backup of " + over.toStdString() + " kept as " + backup.toStdString()) !=
                     std::string::npos,
                 output.c_str());
        // The output also reports the save by naming the file written.
        QVERIFY2(output.find("Saved " + over.toStdString()) != std::string::npos, output.c_str());
    }

    // A save that cannot replace the file keeps no backup of it, and its
    // message names the file and the reason after the program's words.
    void aSaveThatCannotReplaceTheFileKeepsNoBackup_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        QTest::newRow("big file") << "Data/BigFiles/Tracks/Demo.bfp"
                                  << "Failed to Save BFP file";
        QTest::newRow("keep file") << "Data/BigFiles/Data/Demo_Keep.bfp"
                                   << "Failed to Save Keep file";
        QTest::newRow("texture archive") << "Data/BFAs/Demo.bfa"
                                         << "Failed to Open BFA file";
    }
    void aSaveThatCannotReplaceTheFileKeepsNoBackup()
    {
        QFETCH(QString, file);
        QFETCH(QString, message);
        QTemporaryDir root;
        const QString game = MakeGame(root);
        const QString path = game + "/" + file;
        const QByteArray original = ReadFile(path);
        CGuiTestEnv env;
        CDocument* doc = env.App().OpenDocumentFile(path);
        QVERIFY(doc);
        doc->SetModifiedFlag(true);
        // A read-only file makes the save fail before anything is replaced.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        QVERIFY(!env.App().SaveDocument(doc, path));
        QVERIFY(doc->IsModified());
        QCOMPARE(ReadFile(path), original);
        // No backups folder is created beside the file when the save fails.
        QVERIFY(!QFileInfo::exists(QFileInfo(path).absolutePath() + "/ZelkaEditor Backups"));
        QVERIFY(!env.prompts.messages.empty());
        // The last message is the program's words, a newline, then "<path> is read-only".
        QCOMPARE(QString::fromStdString(env.prompts.messages.back()), message + "\n" + path + " is read-only");

        // Writable again, the next save keeps the backup and goes through.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        QVERIFY(env.App().SaveDocument(doc, path));
        QCOMPARE(
            ReadFile(QFileInfo(path).absolutePath() + "/ZelkaEditor Backups/" + QFileInfo(path).fileName() + ".1.bak"),
            original);
    }
};

int main(int argc, char** argv)
{
    // Settings are isolated before QApplication exists, so the tests never touch the user's own
    // settings.
    CGuiTestEnv::IsolateSettings();
    QApplication app(argc, argv);
    UndoRedoTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "CZelkaEditorDocTest.moc"

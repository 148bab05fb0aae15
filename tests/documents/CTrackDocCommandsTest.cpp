// The track document's save, AI section, lap and export commands, the block
// editor and the image document's PPM commands, each driven through its
// dialogs as a user would answer them.
#include "CGuiTestSupport.h"
#include "CFileKind.h"

#include "CBfa.h"
#include "CBfaImage.h"
#include "CBfaImageDocument.h"
#include "CBfaImageView.h"
#include "CBfp.h"
#include "CBfpKeep.h"
#include "CCommandIds.h"
#include "CFileBackups.h"
#include "CFromTo.h"
#include "CImportSelector.h"
#include "CLapFile.h"
#include "CM3d.h"
#include "CM3dInfo.h"
#include "CM3dInfoEditor.h"
#include "CM3dSubObject.h"
#include "CMovePointCommand.h"
#include "CCopyBestLineCommand.h"
#include "CMainFrame.h"
#include "CObjectTree.h"
#include "CObjectTreeModel.h"
#include "CQtPrompts.h"
#include "CEditorPrompts.h"
#include "CSynthGame.h"
#include "CTrackDocCommands.h"
#include "CTrackSelector.h"
#include "CVertex.h"
#include "CWall.h"
#include "CZelkaEditorApp.h"
#include "CZelkaEditorDoc.h"
#include "mfc_streambuf.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTest>

namespace {
// Each dialog script in the tests returns one of these two codes as the outcome of the dialog it
// is handed, in place of running that dialog's own event loop.
constexpr int kAccepted = QDialog::Accepted;
constexpr int kRejected = QDialog::Rejected;

// Answers a file dialog with path (accepting), anything else with Rejected.
int ChooseFile(QDialog& d, const QString& path)
{
    // qobject_cast yields null for any other dialog type, such as a track or import selector, so
    // those dialogs are answered with Rejected. The path is put into the dialog with selectFile
    // before Accepted is reported, so the command that opened the dialog reads that path as the
    // chosen file.
    auto* f = qobject_cast<QFileDialog*>(&d);
    if (!f)
        return kRejected;
    f->selectFile(path);
    return kAccepted;
}

// Answers the From/To Selection with the two texts; records what it showed.
struct FromToScript {
    // A default-built script has a null from text, so it records what the dialog showed and then
    // cancels. addAISectionsAsked uses it as its Cancel case.
    FromToScript() = default;
    FromToScript(QString f, QString t) : from(std::move(f)), to(std::move(t)) {}
    // from and to are the answers typed into the two fields. A null from means the script answers
    // with Cancel.
    QString from, to;
    // These hold the texts the dialog was prefilled with, read before the script overwrites them,
    // so a test can check the command's defaults.
    QString shownFrom, shownTo;
    // Counts the From/To dialogs that reached this script. Other dialog types are rejected before
    // the count, so they are not included.
    int shown = 0;
    int operator()(QDialog& d)
    {
        auto* dialog = qobject_cast<CFromTo*>(&d);
        if (!dialog)
            return kRejected;
        // The count and the shown texts are recorded before the cancel check, so a cancelled run
        // still reports that the dialog appeared once.
        ++shown;
        shownFrom = dialog->FromField()->text();
        shownTo = dialog->ToField()->text();
        if (from.isNull())
            return kRejected;
        dialog->FromField()->setText(from);
        dialog->ToField()->setText(to);
        // accept() runs the dialog's own checks on the typed texts, and result() is returned
        // instead of kAccepted. A text the dialog refuses therefore reaches the command as not
        // accepted.
        dialog->accept();
        return dialog->result();
    }
};

// Recorded messages and questions, with the editor's own dialogs for the
// block editor and the image selector (which the dialog runner answers).
class CDialogPrompts : public CTestPrompts {
public:
    // Installing this object as the editor's prompts in the constructor, and restoring the
    // environment's recorder in the destructor, confines the real dialogs to the test's scope. The
    // env reference must outlive this object, which declaring it after env on the stack ensures.
    explicit CDialogPrompts(CGuiTestEnv& env) : m_Env(env) { CEditorPrompts::Set(this); }
    ~CDialogPrompts() override { CEditorPrompts::Set(&m_Env.prompts); }
    // Block editing and list choices go to CQtPrompts, so the real M3dInfoEditor and import
    // selector dialogs are built. The messages and questions they raise are still recorded by the
    // CTestPrompts base.
    bool EditBlock(CM3dInfo& block, double& x, double& y, double& z) override { return m_Qt.EditBlock(block, x, y, z); }
    int ChooseFromList(const std::string& title, const std::vector<std::string>& items, int initial) override
    {
        return m_Qt.ChooseFromList(title, items, initial);
    }

private:
    CGuiTestEnv& m_Env;
    CQtPrompts m_Qt;
};

// Returns the point count of AI line `line` in the keep data. The tests expect each of the first
// five lines to hold one point per AI section, so this count is compared with GetAISectionCount.
int LineCount(const CBfpKeep& keep, int line) { return keep.m_Lines.At<CWall>(line)->m_Points.GetCount(); }

// Returns everything written so far to the main frame's output stream buffer. The tests search it
// for the status lines the save and export commands print.
std::string Output(CGuiTestEnv& env) { return env.App().MainFrame()->StreamBuffer()->Text(); }

} // namespace

class TrackCommandsTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs init before every test function. Clearing the stored user settings and
    // resetting the backups state means no test sees what an earlier one left behind, and the
    // tests that expect a ".1.bak" backup name depend on this.
    void init()
    {
        QSettings(QSettings::UserScope, "RuvedAdoravAdozavud", "ZelkaEditor").clear();
        CTrackDocCommands::Backups().Reset();
    }

    // Each row holds the two typed texts and how many sections should go. The "__last" texts are
    // resolved against the demo's section count at run time, because that count is not fixed in
    // the table.
    void removeAISectionsAsked_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("removed"); // -1: cancelled
        // The range is inclusive: 0 to 10 removes 11 sections.
        QTest::newRow("defaults") << "0"
                                  << "10" << 11;
        // For example, with 30 sections "__last-4" becomes 25 and "__last+10" becomes 39. Only
        // sections 25 to 29 exist, so 5 go, and the end of the range is not allowed to reach past
        // the last section.
        QTest::newRow("beyond the end") << "__last-4"
                                        << "__last+10" << 5;
        // A from after the to selects nothing, so nothing is removed, and the test also expects no
        // message.
        QTest::newRow("from after to") << "7"
                                       << "3" << 0;
        QTest::newRow("cancel") << QString() << QString() << -1;
    }
    void removeAISectionsAsked()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, removed);
        CGuiTestEnv env;
        CZelkaEditorDoc* doc = OpenDemo(env);
        CBfpKeep& keep = *doc->m_Keep;
        const int before = keep.GetAISectionCount();
        QVERIFY(before > 20);
        const int items = keep.m_AIItems.GetCount();
        // mid(6) drops the six characters of "__last", and toInt reads the signed rest. For
        // example, "-4" with before = 30 gives 29 - 4 = 25.
        auto resolve = [before](QString t) {
            if (t.startsWith("__last"))
                return QString::number(before - 1 + t.mid(6).toInt());
            return t;
        };
        FromToScript script{resolve(from), resolve(to)};
        // std::ref makes the runner call this very script object, so shown, shownFrom and shownTo
        // can be read after the command returns. A copy would record into itself instead.
        env.dialogs = std::ref(script);
        env.App().MainFrame()->OnCommand(ID_REMOVE_AI_SECTIONS);
        QCOMPARE(script.shown, 1);
        // The dialog opens with 0 and 10 whatever the row's answer is.
        QCOMPARE(script.shownFrom, QString("0"));
        QCOMPARE(script.shownTo, QString("10"));
        // A removed value of -1 marks the Cancel row, which must change nothing.
        const int gone = removed < 0 ? 0 : removed;
        // Every one of the five AI lines must lose the same number of points, so the lines stay
        // aligned section by section.
        for (int l = 0; l < 5; ++l)
            QCOMPARE(LineCount(keep, l), before - gone);
        QCOMPARE(keep.m_AIItems.GetCount(), items - gone);
        QVERIFY(env.prompts.messages.empty());
        // A history entry exists only when something was removed. The empty range and Cancel push
        // no command.
        QCOMPARE(doc->Commands().CanUndo(), gone > 0);
    }

    void addAISectionsAsked()
    {
        CGuiTestEnv env;
        CZelkaEditorDoc* doc = OpenDemo(env);
        CBfpKeep& keep = *doc->m_Keep;
        const int before = keep.GetAISectionCount();
        CVertex* d = keep.m_Lines.At<CWall>(1)->m_Points.At<CVertex>(3);
        // Here the second field is read as a count: "3", "2" adds two copies of section 3. They
        // land at indices 4 and 5, and the test expects each copy to take X and Y from point 3 and
        // to have Z = 0.0.
        FromToScript script{"3", "2"};
        env.dialogs = std::ref(script);
        env.App().MainFrame()->OnCommand(ID_ADD_AI_SECTIONS);
        // The Add command prefills both fields with 0, unlike Remove, which prefills 0 and 10.
        QCOMPARE(script.shownFrom, QString("0"));
        QCOMPARE(script.shownTo, QString("0"));
        for (int l = 0; l < 5; ++l)
            QCOMPARE(LineCount(keep, l), before + 2);
        for (int k = 4; k <= 5; ++k) {
            const CVertex* copy = keep.m_Lines.At<CWall>(1)->m_Points.At<CVertex>(k);
            QCOMPARE(copy->m_X, d->m_X);
            QCOMPARE(copy->m_Y, d->m_Y);
            QCOMPARE(copy->m_Z, 0.0);
        }
        QVERIFY(env.prompts.messages.empty());

        // A section that does not exist, a zero count and Cancel change
        // nothing and say nothing.
        for (FromToScript s :
             {FromToScript{QString::number(before + 5), "1"}, FromToScript{"2", "0"}, FromToScript{}}) {
            env.dialogs = std::ref(s);
            env.App().MainFrame()->OnCommand(ID_ADD_AI_SECTIONS);
            QCOMPARE(s.shown, 1);
            QCOMPARE(keep.GetAISectionCount(), before + 2);
        }
        QVERIFY(env.prompts.messages.empty());

        // Undo through the document's history takes the copies out again.
        QVERIFY(doc->Commands().Undo());
        QCOMPARE(keep.GetAISectionCount(), before);
    }

    void openedKeepBranchesFollowTheAISections()
    {
        CGuiTestEnv env;
        CZelkaEditorDoc* doc = OpenDemo(env);
        CBfpKeep& keep = *doc->m_Keep;
        CObjectTree& bar = *env.App().MainFrame()->ObjectTree();
        CObjectTreeModel& tree = *bar.Model();
        auto lineEntry = [&] {
            for (int i = 0; i < tree.GetChildCount(keep.GetTreeEntry()); ++i) {
                TreeEntry e = tree.GetChild(keep.GetTreeEntry(), i);
                if (tree.GetText(e).find("AI Datasize") != std::string::npos)
                    return tree.GetChild(e, 1);
            }
            return TreeEntry(0);
        };
        // Not opened: nothing to do, the first expansion shows the data.
        FromToScript remove{"0", "4"};
        env.dialogs = std::ref(remove);
        env.App().MainFrame()->OnCommand(ID_REMOVE_AI_SECTIONS);
        // The keep entry has not been expanded yet, so it still has a single child after the
        // removal.
        QCOMPARE(tree.GetChildCount(keep.GetTreeEntry()), 1);
        // Expanding builds the branch from the current data, so the line's entries match the
        // already shortened point list.
        bar.OnItemExpanding(keep.GetTreeEntry());
        TreeEntry line = lineEntry();
        QVERIFY(line);
        QCOMPARE(tree.GetChildCount(line), LineCount(keep, 1));

        // Opened: every point entry stands for a point of the line.
        env.App().MainFrame()->OnCommand(ID_REMOVE_AI_SECTIONS);
        line = lineEntry();
        QCOMPARE(tree.GetChildCount(line), LineCount(keep, 1));
        FromToScript add{"1", "3"};
        env.dialogs = std::ref(add);
        env.App().MainFrame()->OnCommand(ID_ADD_AI_SECTIONS);
        line = lineEntry();
        QCOMPARE(tree.GetChildCount(line), LineCount(keep, 1));
        // Beyond the count, each entry's data must be the vertex at the same index, so entries are
        // not left pointing at removed or shifted points.
        for (int i = 0; i < tree.GetChildCount(line); ++i)
            QCOMPARE(tree.GetEntryData(tree.GetChild(line, i)),
                     static_cast<CDisplayItem*>(keep.m_Lines.At<CWall>(1)->m_Points.At<CVertex>(i)));
        // And after an undo.
        QVERIFY(doc->Commands().Undo());
        line = lineEntry();
        QCOMPARE(tree.GetChildCount(line), LineCount(keep, 1));
    }

    void fromToTakesWholeNumbersOnly()
    {
        CGuiTestEnv env;
        CZelkaEditorDoc* doc = OpenDemo(env);
        const int before = doc->m_Keep->GetAISectionCount();
        int tries = 0;
        // The script tries four texts the dialog must refuse, and stops early if any is accepted.
        // It then types " 2 " and "+3", which are expected to be read as 2 and 3, so sections 2
        // and 3 are removed.
        env.dialogs = [&](QDialog& d) {
            auto* dialog = qobject_cast<CFromTo*>(&d);
            if (!dialog)
                return kRejected;
            // The last of these texts is larger than an int can hold, so it must be refused rather
            // than wrapped.
            for (const char* bad : {"1.5", "abc", "", "99999999999"}) {
                dialog->FromField()->setText(bad);
                dialog->accept();
                ++tries;
                if (dialog->result() == kAccepted)
                    return kAccepted;
            }
            dialog->FromField()->setText(" 2 ");
            dialog->ToField()->setText("+3");
            dialog->accept();
            return dialog->result();
        };
        env.App().MainFrame()->OnCommand(ID_REMOVE_AI_SECTIONS);
        QCOMPARE(tries, 4);
        // Each refusal shows the same message once, and the dialog stays open for the next try
        // because result() is not Accepted.
        QCOMPARE(env.prompts.messages, std::vector<std::string>(4, "Please enter an integer."));
        QCOMPARE(doc->m_Keep->GetAISectionCount(), before - 2);
    }

    void aiCommandsWithoutAISaySo()
    {
        CGuiTestEnv env;
        // A model document has an empty keep file.
        auto* doc = dynamic_cast<CZelkaEditorDoc*>(
            env.App().OpenDocumentFile(CGuiTestEnv::GameDir() + "/Data/BigFiles/Tracks/Demo.bfp"));
        QVERIFY(doc);
        QVERIFY(!doc->m_Keep->HasAILines());
        int dialogs = 0;
        env.dialogs = [&](QDialog&) {
            ++dialogs;
            return kRejected;
        };
        // All three AI commands stop before opening any dialog and each shows the same message, so
        // three messages and zero dialogs are expected.
        for (int id : {ID_REMOVE_AI_SECTIONS, ID_ADD_AI_SECTIONS, ID_EXPORT_CC_DATA})
            env.App().MainFrame()->OnCommand(id);
        QCOMPARE(dialogs, 0);
        QCOMPARE(env.prompts.messages, std::vector<std::string>(3, "No Keep File i.e. No AI"));
    }

    void copyBestLineCommands()
    {
        CGuiTestEnv env;
        CZelkaEditorDoc* doc = OpenDemo(env);
        CBfpKeep& keep = *doc->m_Keep;
        // A track opened from the game is a big-file document: its menu
        // holds the copy commands too.
        CMainFrame& frame = *env.App().MainFrame();
        // The frame shows the menu the test expects for a big-file document, whose Add/Remove menu
        // holds the copy commands.
        QCOMPARE(frame.CurrentMenu(), 130);
        for (int target : {2, 3}) {
            const CVertex* old = keep.m_Lines.At<CWall>(target)->m_Points.At<CVertex>(5);
            const double oldX = old->m_X;
            QAction* copy = MenuAction(
                frame, {"Add/Remove", "Copy AI....", target == 2 ? "Copy Best to Overtaking" : "Copy Best to Passing"});
            QVERIFY(copy);
            // UpdateCommandUI refreshes the actions' enabled state before it is checked, so a
            // disabled command would fail the test instead of silently doing nothing on trigger.
            frame.UpdateCommandUI();
            QVERIFY(copy->isEnabled());
            copy->trigger();
            for (int i = 0; i < LineCount(keep, 0); ++i) {
                const CVertex* a = keep.m_Lines.At<CWall>(1)->m_Points.At<CVertex>(i);
                const CVertex* b = keep.m_Lines.At<CWall>(target)->m_Points.At<CVertex>(i);
                QVERIFY(a->m_X == b->m_X && a->m_Y == b->m_Y && a->m_Z == b->m_Z);
            }
            // Undo must restore the target's old points; point 5's X stands for the whole line.
            QVERIFY(doc->Commands().Undo());
            QCOMPARE(keep.m_Lines.At<CWall>(target)->m_Points.At<CVertex>(5)->m_X, oldX);
        }
    }

    void saveTrackWritesBothFilesIntoTheGame()
    {
        QTemporaryDir root;
        // MakeGame builds a writable game folder under the temporary root, and the override makes
        // the commands write there rather than into the shared game data.
        const QString game = MakeGame(root);
        CGuiTestEnv env;
        env.App().SetGameDirectoryOverride(game);
        CZelkaEditorDoc* doc = OpenDemo(env, game);
        const QString keepPath = game + "/Data/BigFiles/Data/Demo_Keep.bfp";
        const QString trackPath = game + "/Data/BigFiles/Tracks/Demo.bfp";
        const QByteArray track = ReadFile(trackPath);
        // The range is inclusive, so 10 sections go from the document only. The keep file on disk
        // still has sections + 10, which the unchanged check below relies on.
        doc->m_Keep->RemoveAISections(0, 9);
        const int sections = doc->m_Keep->GetAISectionCount();

        // No track chosen: OK is disabled and refuses; nothing is written.
        int selectors = 0;
        // The selector is shown so that its OK button reflects its real state. With no row chosen
        // OK is disabled, so accept() is refused and s->result() reports not accepted.
        env.dialogs = [&](QDialog& d) {
            auto* s = qobject_cast<CTrackSelector*>(&d);
            if (!s)
                return kRejected;
            ++selectors;
            s->show();
            const bool okEnabled = s->OkButton()->isEnabled();
            s->accept();
            s->hide();
            return okEnabled ? kAccepted : s->result();
        };
        env.App().MainFrame()->OnCommand(ID_SAVE_TRACK);
        QCOMPARE(selectors, 1);
        // An empty track name would give ".bfp" and "_Keep.bfp", so neither file may appear.
        QVERIFY(!QFile::exists(game + "/Data/BigFiles/Tracks/.bfp"));
        QVERIFY(!QFile::exists(game + "/Data/BigFiles/Data/_Keep.bfp"));
        CBfpKeep unchanged;
        QVERIFY(unchanged.Load(keepPath.toStdString()));
        QCOMPARE(unchanged.GetAISectionCount(), sections + 10);

        // Demo chosen: both files are replaced, the old ones kept as backups.
        env.dialogs = [&](QDialog& d) {
            auto* s = qobject_cast<CTrackSelector*>(&d);
            if (!s)
                return kRejected;
            // Row 0 is the Demo track, so the save replaces the Demo files the document came from.
            s->List()->setCurrentRow(0);
            if (!s->OkButton()->isEnabled())
                return kRejected;
            s->accept();
            return s->result();
        };
        env.App().MainFrame()->OnCommand(ID_SAVE_TRACK);
        QVERIFY(env.prompts.errors.empty());
        CBfpKeep saved;
        QVERIFY(saved.Load(keepPath.toStdString()));
        QCOMPARE(saved.GetAISectionCount(), sections);
        QCOMPARE(ReadFile(trackPath), track); // an unedited big file is written back byte for byte
        // The replaced keep file is kept as backup number 1 in a "ZelkaEditor Backups" folder
        // beside it.
        QVERIFY(QFile::exists(game + "/Data/BigFiles/Data/ZelkaEditor Backups/Demo_Keep.bfp.1.bak"));
        // The document's own path and state stay.
        QCOMPARE(doc->GetPathName(), QFileInfo(trackPath).absoluteFilePath());
        // A completed Save Track counts as saving the document, so the modified flag is cleared
        // while the path stays on the big file.
        QVERIFY(!doc->IsModified());

        // Cancel writes nothing.
        doc->m_Keep->RemoveAISections(0, 0);
        env.dialogs = [](QDialog&) { return kRejected; };
        env.App().MainFrame()->OnCommand(ID_SAVE_TRACK);
        QVERIFY(saved.Load(keepPath.toStdString()));
        QCOMPARE(saved.GetAISectionCount(), sections);
    }

    void saveTrackWithoutGameDirectoryAsksForOne()
    {
        CGuiTestEnv env;
        CZelkaEditorDoc* doc = OpenDemo(env);
        QVERIFY(doc);
        int browsers = 0, selectors = 0;
        // Counts which dialog types appear: the folder browser that follows the error, and the
        // track selector that must not appear when the browser is cancelled.
        env.dialogs = [&](QDialog& d) {
            browsers += qobject_cast<QFileDialog*>(&d) != nullptr;
            selectors += qobject_cast<CTrackSelector*>(&d) != nullptr;
            return kRejected;
        };
        CTrackDocCommands::OnSaveTrack(*doc);
        QCOMPARE(env.prompts.errors, std::vector<std::string>{"You must set your Zelka Directory first"});
        QCOMPARE(browsers, 1);
        QCOMPARE(selectors, 0);
    }

    void saveTrackFilesGoToTheirOwnWriters()
    {
        // A game directory with "_Keep" in its path still gets a big file
        // as the track file.
        QTemporaryDir root;
        // The game folder's own name contains "_Keep". The track file must still be written as a
        // big file, because IsKeepPath looks at the file name only, as the last two checks show.
        const QString game = MakeGame(root, "Zelka_Keep");
        CGuiTestEnv env;
        CZelkaEditorDoc* doc = OpenDemo(env, game);
        const int models = doc->m_Track->GetModelCount();
        QVERIFY(models > 0);
        QVERIFY(doc->m_Keep->HasAILines());
        // Saving under the name "Copy" writes both Tracks/Copy.bfp and Data/Copy_Keep.bfp, and
        // each is read back with its own loader to check models and sections.
        QVERIFY(CTrackDocCommands::SaveTrackFiles(*doc, game.toStdString(), "Copy"));
        CBfp track(nullptr);
        QVERIFY(track.Load((game + "/Data/BigFiles/Tracks/Copy.bfp").toStdString()));
        QCOMPARE(track.GetModelCount(), models);
        CBfpKeep keep;
        QVERIFY(keep.Load((game + "/Data/BigFiles/Data/Copy_Keep.bfp").toStdString()));
        QCOMPARE(keep.GetAISectionCount(), doc->m_Keep->GetAISectionCount());
        QVERIFY(CFileKind::IsKeepPath("/a/b_Keep/Demo_Keep.bfp"));
        QVERIFY(!CFileKind::IsKeepPath("/a/b_Keep/Demo.bfp"));
    }

    void saveTrackLeavesTheFilesADocumentDoesNotHold()
    {
        QTemporaryDir root;
        const QString game = MakeGame(root);
        CGuiTestEnv env;
        const QString keepPath = game + "/Data/BigFiles/Data/Demo_Keep.bfp";
        const QString trackPath = game + "/Data/BigFiles/Tracks/Demo.bfp";
        const QByteArray keep = ReadFile(keepPath), track = ReadFile(trackPath);
        // A big file opened alone has no keep file; a keep file opened alone
        // has no models.
        QTemporaryDir other;
        // The copies sit outside the game folder, and each document is saved over the game's Demo
        // set. Each save must touch only the file its document holds.
        QVERIFY(QFile::copy(trackPath, other.path() + "/Alone.bfp"));
        QVERIFY(QFile::copy(keepPath, other.path() + "/Alone_Keep.bfp"));
        auto* model = dynamic_cast<CZelkaEditorDoc*>(env.App().OpenDocumentFile(other.path() + "/Alone.bfp"));
        auto* keepDoc = dynamic_cast<CZelkaEditorDoc*>(env.App().OpenDocumentFile(other.path() + "/Alone_Keep.bfp"));
        QVERIFY(model && keepDoc);
        QVERIFY(CTrackDocCommands::SaveTrackFiles(*model, game.toStdString(), "Demo"));
        QCOMPARE(ReadFile(keepPath), keep);
        // One section is removed so that a written keep file differs from the old bytes, while the
        // track file stays as it was.
        keepDoc->m_Keep->RemoveAISections(0, 0);
        QVERIFY(CTrackDocCommands::SaveTrackFiles(*keepDoc, game.toStdString(), "Demo"));
        QCOMPARE(ReadFile(trackPath), track);
        QVERIFY(ReadFile(keepPath) != keep);
        QVERIFY(Output(env).find("Not written (the document holds no keep file)") != std::string::npos);
        QVERIFY(Output(env).find("Not written (the document holds no models)") != std::string::npos);
    }

    // A Save Track that fails for one file: one box, with the program's
    // words first and then the file and the reason; a file that was not
    // replaced gets no backup, and the document keeps its changes.
    void saveTrackFailureShowsOneBoxAndKeepsNoStrayBackup_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("track"); // saved over
        QTest::addColumn<bool>("trackPlaced");
        // Refused before anything is written: neither file changes.
        QTest::newRow("keep file read-only") << "read-only"
                                             << "Demo" << false;
        // The keep file's place is taken by a folder: its rename fails once
        // the track file is in place.
        QTest::newRow("keep file's place is a folder") << "folder"
                                                       << "Other" << true;
    }
    void saveTrackFailureShowsOneBoxAndKeepsNoStrayBackup()
    {
        QFETCH(QString, how);
        QFETCH(QString, track);
        QFETCH(bool, trackPlaced);
        QTemporaryDir root;
        const QString game = MakeGame(root);
        CGuiTestEnv env;
        CZelkaEditorDoc* doc = OpenDemo(env, game);
        doc->m_Keep->RemoveAISections(0, 0);
        // The flag is set explicitly so the test can see that a failed save leaves it set.
        doc->SetModifiedFlag(true);
        const QString trackPath = game + "/Data/BigFiles/Tracks/" + track + ".bfp";
        const QString keepPath = game + "/Data/BigFiles/Data/" + track + "_Keep.bfp";
        const QByteArray oldTrack = ReadFile(trackPath), oldKeep = ReadFile(keepPath);
        // Only read permissions remain, so the keep file cannot be replaced.
        if (how == "read-only")
            QFile::setPermissions(keepPath, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        else
            QVERIFY(QDir().mkpath(keepPath));
        QVERIFY(!CTrackDocCommands::SaveTrackFiles(*doc, game.toStdString(), track.toStdString()));

        // The failure goes to a single message box rather than to the error list, with the
        // program's words first, then the keep path and the reason.
        QVERIFY(env.prompts.errors.empty());
        QCOMPARE(env.prompts.messages.size(), std::size_t(1));
        const QString box = QString::fromStdString(env.prompts.messages[0]);
        QVERIFY2(box.startsWith("Failed to Save Keep file\n") && box.contains(keepPath), qPrintable(box));
        if (how == "read-only")
            QCOMPARE(box, "Failed to Save Keep file\n" + keepPath + " is read-only");
        QVERIFY(doc->IsModified());
        QCOMPARE(ReadFile(keepPath), oldKeep);
        const QString trackBackups = QFileInfo(trackPath).absolutePath() + "/ZelkaEditor Backups";
        if (trackPlaced) {
            QVERIFY(QFile::exists(trackPath));
            QVERIFY(Output(env).find("Saved " + trackPath.toStdString() +
                                     " (another file of the set could not be put in place)") != std::string::npos);
        } else {
            QCOMPARE(ReadFile(trackPath), oldTrack);
            // The track file was never replaced, so no backup of it may exist.
            QVERIFY2(QDir(trackBackups).entryList(QDir::Files).isEmpty(), qPrintable(trackBackups));
            QVERIFY(Output(env).find("Not written (another file of the set could not be written): " +
                                     trackPath.toStdString()) != std::string::npos);
        }
        // In both rows the keep file was never replaced, so its backup folder stays empty.
        QVERIFY(QDir(QFileInfo(keepPath).absolutePath() + "/ZelkaEditor Backups").entryList(QDir::Files).isEmpty());

        // Once the keep file can be replaced, the save goes through and keeps
        // the first backups of the run.
        if (how == "read-only") {
            QFile::setPermissions(keepPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
            QVERIFY(CTrackDocCommands::SaveTrackFiles(*doc, game.toStdString(), track.toStdString()));
            QCOMPARE(ReadFile(trackBackups + "/Demo.bfp.1.bak"), oldTrack);
            QCOMPARE(ReadFile(QFileInfo(keepPath).absolutePath() + "/ZelkaEditor Backups/Demo_Keep.bfp.1.bak"),
                     oldKeep);
            QVERIFY(!doc->IsModified());
        }
    }

    void saveAndSaveAsDispatchByFileName()
    {
        QTemporaryDir root;
        const QString game = MakeGame(root);
        CGuiTestEnv env;
        CZelkaEditorDoc* doc = OpenDemo(env, game);
        // The range is inclusive, so five sections go, and the count saved to the keep copy must
        // match.
        doc->m_Keep->RemoveAISections(0, 4);
        const int sections = doc->m_Keep->GetAISectionCount();

        QTemporaryDir out;
        const QString keepCopy = out.path() + "/Mine_Keep.bfp";
        // A file name ending in "_Keep" makes Save As write the keep data alone and move the
        // document's path to that file.
        env.dialogs = [&](QDialog& d) { return ChooseFile(d, keepCopy); };
        env.App().MainFrame()->OnCommand(ID_FILE_SAVE_AS);
        CBfpKeep keep;
        QVERIFY(keep.Load(keepCopy.toStdString()));
        QCOMPARE(keep.GetAISectionCount(), sections);
        QCOMPARE(doc->GetPathName(), keepCopy);

        // Cancel leaves the path as it is.
        env.dialogs = [](QDialog&) { return kRejected; };
        env.App().MainFrame()->OnCommand(ID_FILE_SAVE_AS);
        QCOMPARE(doc->GetPathName(), keepCopy);

        const QString trackCopy = out.path() + "/Mine.bfp";
        // A name without "_Keep" writes the big file. It is unedited, so it must equal the game's
        // Demo.bfp.
        env.dialogs = [&](QDialog& d) { return ChooseFile(d, trackCopy); };
        env.App().MainFrame()->OnCommand(ID_FILE_SAVE_AS);
        QCOMPARE(ReadFile(trackCopy), ReadFile(game + "/Data/BigFiles/Tracks/Demo.bfp"));

        // Save writes to the document's path.
        QFile::remove(trackCopy);
        // The path now names the big-file copy, so Save recreates that file after it was removed.
        env.App().MainFrame()->OnCommand(ID_FILE_SAVE);
        QVERIFY(QFile::exists(trackCopy));
    }

    // File > Save of a track set writes its big file only: that is the
    // save point when the keep data is as its file holds it, and not when
    // the keep data has changes of its own.
    void plainSaveIsTheSavePointWhenTheKeepIsAsItsFile_data()
    {
        QTest::addColumn<bool>("keepEdited");
        QTest::addColumn<bool>("keepUndone");
        QTest::addColumn<bool>("modified");
        // The columns are: whether the keep data is edited, whether that edit is undone, and
        // whether the document should stay modified after File > Save.
        QTest::newRow("only the big file edited") << false << false << false;
        QTest::newRow("the keep data edited too") << true << false << true;
        QTest::newRow("the keep edit undone") << true << true << false;
    }
    void plainSaveIsTheSavePointWhenTheKeepIsAsItsFile()
    {
        QFETCH(bool, keepEdited);
        QFETCH(bool, keepUndone);
        QFETCH(bool, modified);
        QTemporaryDir root;
        const QString game = MakeGame(root);
        CGuiTestEnv env;
        CZelkaEditorDoc* doc = OpenDemo(env, game);
        QVERIFY(doc);
        if (keepEdited) {
            QVERIFY(doc->Commands().Do(std::make_unique<CCopyBestLineCommand>(doc->m_Keep.get(), 2)));
            if (keepUndone)
                doc->Commands().Undo();
        }
        // Moving one vertex of model 0 by +1 in X is the big-file edit that every row saves.
        CVertex* vertex = doc->m_Track->GetModel(0)->m_SubObjects.At<CM3dSubObject>(0)->GetVertex(0);
        QVERIFY(
            doc->Commands().Do(std::make_unique<CMovePointCommand>(vertex, vertex->m_X + 1, vertex->m_Y, vertex->m_Z)));
        env.App().MainFrame()->OnCommand(ID_FILE_SAVE);
        QCOMPARE(doc->IsModified(), modified);
        // The output points to Save Track exactly when unsaved keep changes keep the document
        // modified.
        QCOMPARE(Output(env).find("it is saved with Save Track") != std::string::npos, modified);
    }

    // Save As over another existing file: the document's tree entry names
    // the new file, the new file heads the recent files, and a later Save
    // writes the new file only.
    void saveAsNamesTheNewFileEverywhere_data()
    {
        QTest::addColumn<QString>("from"); // in the game folder
        QTest::addColumn<QString>("name"); // the file name saved as
        QTest::addColumn<QString>("entry");
        // Each row gives the source file in the game folder, the existing file name to save over,
        // and the text that starts the document's tree entry.
        QTest::newRow("big file") << "Data/BigFiles/Tracks/Demo.bfp"
                                  << "Existing.bfp"
                                  << "Zelka File ";
        QTest::newRow("keep file alone") << "Data/BigFiles/Data/Demo_Keep.bfp"
                                         << "Existing_Keep.bfp"
                                         << "Zelka Keep File ";
        QTest::newRow("texture archive") << "Data/BFAs/Demo.bfa"
                                         << "Existing.bfa"
                                         << "Zelka File ";
    }
    void saveAsNamesTheNewFileEverywhere()
    {
        QFETCH(QString, from);
        QFETCH(QString, name);
        QFETCH(QString, entry);
        QTemporaryDir root;
        const QString game = MakeGame(root);
        QTemporaryDir out;
        // The source copy is renamed from "Demo" to "Single", so its path differs from the
        // target's and both entries can be told apart in the tree.
        const QString singleName = QFileInfo(from).fileName().replace("Demo", "Single");
        const QString source = out.path() + "/" + singleName;
        const QString target = out.path() + "/" + name;
        QVERIFY(QFile::copy(game + "/" + from, source));
        QVERIFY(QFile::copy(game + "/" + from, target));
        CGuiTestEnv env;
        CDocument* doc = env.App().OpenDocumentFile(source);
        QVERIFY(doc);
        CObjectTreeModel& tree = *env.App().ObjectTree();
        // A document's tree entry text is the entry prefix followed by the full file path.
        QVERIFY(tree.FindChild(tree.GetRootEntry(), (entry + source).toStdString()));

        env.dialogs = [&](QDialog& d) { return ChooseFile(d, target); };
        env.App().MainFrame()->OnCommand(ID_FILE_SAVE_AS);
        QCOMPARE(doc->GetPathName(), target);
        QVERIFY(!tree.FindChild(tree.GetRootEntry(), (entry + source).toStdString()));
        QVERIFY(tree.FindChild(tree.GetRootEntry(), (entry + target).toStdString()));
        // After Save As the target is first in the recent files list and the source second.
        QCOMPARE(env.App().RecentFiles().value(0), target);
        QCOMPARE(env.App().RecentFiles().value(1), source);

        // Save goes to the new file; the old one stays as it was.
        const QByteArray before = ReadFile(source);
        // The target is removed so that Save has to recreate it, which shows the save went to the
        // new path.
        QVERIFY(QFile::remove(target));
        doc->SetModifiedFlag(true);
        env.App().MainFrame()->OnCommand(ID_FILE_SAVE);
        QVERIFY(QFile::exists(target));
        QCOMPARE(ReadFile(source), before);
        // So does the save of closing with "Yes".
        if (auto* track = dynamic_cast<CZelkaEditorDoc*>(doc)) {
            QVERIFY(QFile::remove(target));
            doc->SetModifiedFlag(true);
            QVERIFY(track->SaveAllFiles());
            QVERIFY(QFile::exists(target));
            QCOMPARE(ReadFile(source), before);
        }
    }

    void documentOpenKeepFileShowsItInTheTreeOnly()
    {
        CGuiTestEnv env;
        CZelkaEditorDoc* doc = OpenDemo(env);
        CBfpKeep* own = doc->m_Keep.get();
        CObjectTreeModel& tree = *env.App().ObjectTree();
        const QString path = CGuiTestEnv::GameDir() + "/Data/BigFiles/Data/Demo_Keep.bfp";
        env.dialogs = [&](QDialog& d) { return ChooseFile(d, path); };
        // Opening a keep file adds a root tree entry named with the file name only. The document's
        // own keep data stays the same object.
        env.App().MainFrame()->OnCommand(ID_OPEN_KEEP_FILE);
        QVERIFY(tree.FindChild(tree.GetRootEntry(), "Zelka Keep File Demo_Keep.bfp"));
        QCOMPARE(doc->m_Keep.get(), own);
        // Cancel adds nothing.
        const std::size_t entries = tree.EntryCount();
        env.dialogs = [](QDialog&) { return kRejected; };
        env.App().MainFrame()->OnCommand(ID_OPEN_KEEP_FILE);
        QCOMPARE(tree.EntryCount(), entries);
    }

    void importLapFile()
    {
        CGuiTestEnv env;
        CZelkaEditorDoc* doc = OpenDemo(env);
        CObjectTreeModel& tree = *env.App().ObjectTree();
        env.dialogs = [](QDialog&) { return kRejected; };
        // Cancelling the file dialog adds no lap.
        env.App().MainFrame()->OnCommand(ID_IMPORT_LAP);
        QCOMPARE(doc->m_Laps.GetCount(), 0);

        const QString missing = QDir::tempPath() + "/no-such-lap-file.lap";
        env.dialogs = [&](QDialog& d) { return ChooseFile(d, missing); };
        // A path that does not exist gives one message naming that path, and still adds no lap.
        env.App().MainFrame()->OnCommand(ID_IMPORT_LAP);
        QCOMPARE(env.prompts.messages, std::vector<std::string>{"Failed to open Lap File " + missing.toStdString()});
        QCOMPARE(doc->m_Laps.GetCount(), 0);

        // CSynthGame::LapFile gives the demo's lap file path in the test game folder.
        const QString lap = QString::fromStdString(CSynthGame::LapFile(CGuiTestEnv::GameDir().toStdString(), "Demo"));
        env.dialogs = [&](QDialog& d) { return ChooseFile(d, lap); };
        env.App().MainFrame()->OnCommand(ID_IMPORT_LAP);
        QCOMPARE(doc->m_Laps.GetCount(), 1);
        TreeEntry entry = tree.FindChild(tree.GetRootEntry(), "Lap File");
        QVERIFY(entry);
        // The "Lap File" root entry gets one child per lap record.
        QCOMPARE(tree.GetChildCount(entry), int(CLapFile::kRecordCount));
    }

    void exportCCData()
    {
        CGuiTestEnv env;
        CZelkaEditorDoc* doc = OpenDemo(env);
        QTemporaryDir out;
        QString shownName;
        const QString csv = out.path() + "/ccout.csv";
        // The name read before ChooseFile is the one the export command suggested in the dialog.
        env.dialogs = [&](QDialog& d) {
            auto* f = qobject_cast<QFileDialog*>(&d);
            if (f)
                shownName = f->selectedFiles().value(0);
            return ChooseFile(d, csv);
        };
        env.App().MainFrame()->OnCommand(ID_EXPORT_CC_DATA);
        QVERIFY(shownName.endsWith("ccout.csv"));
        const QByteArray text = ReadFile(csv);
        // The CSV holds one line per AI section, ends lines with '\n' only, and its first line has
        // 14 commas, so 15 fields.
        QCOMPARE(text.count('\n'), doc->m_Keep->GetAISectionCount());
        QVERIFY(!text.contains('\r'));
        QCOMPARE(text.left(text.indexOf('\n')).count(','), 14);

        // A file that cannot be created says so.
        const QString bad = out.path() + "/no/such/folder/cc.csv";
        // A path inside folders that do not exist cannot be created, so the export shows "Cannot
        // Open CSV file".
        env.dialogs = [&](QDialog& d) { return ChooseFile(d, bad); };
        env.App().MainFrame()->OnCommand(ID_EXPORT_CC_DATA);
        QCOMPARE(env.prompts.messages, std::vector<std::string>{"Cannot Open CSV file"});

        // Cancel writes nothing.
        QFile::remove(csv);
        env.dialogs = [](QDialog&) { return kRejected; };
        env.App().MainFrame()->OnCommand(ID_EXPORT_CC_DATA);
        QVERIFY(!QFile::exists(csv));
    }

    void exportWaveFrontBesideTheDocument()
    {
        QTemporaryDir root;
        const QString game = MakeGame(root);
        CGuiTestEnv env;
        OpenDemo(env, game);
        const QString obj = game + "/Data/BigFiles/Tracks/test.obj";
        // No dialog is involved: the export writes test.obj in the document's folder. The second
        // run must succeed over the file the first one left.
        for (int run = 0; run < 2; ++run) {
            env.App().MainFrame()->OnCommand(ID_EXPORT_OBJ);
            QVERIFY(QFile::exists(obj));
        }
        // "\nf " marks at least one face line in the written file, and the output names the file's
        // path.
        QVERIFY(ReadFile(obj).contains("\nf "));
        QVERIFY(QString::fromStdString(Output(env)).contains(obj));
    }

    void blockEditorThroughTheTree()
    {
        CGuiTestEnv env;
        CZelkaEditorDoc* doc = OpenDemo(env);
        CDialogPrompts prompts(env);
        CObjectTree& bar = *env.App().MainFrame()->ObjectTree();
        CM3dInfo* block = nullptr;
        // Looks for the first block that has a tree entry and at least one placed sub-object, so
        // the editor has an entry to open from and a list of names to show.
        for (int m = 0; m < doc->m_Track->GetModelCount() && !block; ++m)
            for (int b = 0; b < doc->m_Track->GetModel(m)->m_Blocks.GetCount() && !block; ++b) {
                CM3dInfo* candidate = doc->m_Track->GetModel(m)->m_Blocks.At<CM3dInfo>(b);
                if (candidate->m_TreeEntry && !candidate->GetPlacedSubObjects().empty())
                    block = candidate;
            }
        QVERIFY(block);
        const int x = block->GetX(), y = block->GetY(), z = block->GetZ();
        bar.SelectEntry(block->m_TreeEntry);

        // Cancel after "Make View Center": the look point moved, the block
        // did not.
        QStringList names, shown;
        // The script records the title, the three position fields and the listed sub-file names,
        // types a new position and clicks "Make View Center", then cancels.
        env.dialogs = [&](QDialog& d) {
            auto* e = qobject_cast<CM3dInfoEditor*>(&d);
            if (!e)
                return kRejected;
            shown << e->windowTitle() << e->Field(0)->text() << e->Field(1)->text() << e->Field(2)->text();
            for (int i = 0; i < e->SubFiles()->count(); ++i)
                names << e->SubFiles()->item(i)->text();
            e->Field(0)->setText("100");
            e->Field(1)->setText("20");
            e->Field(2)->setText("-5");
            e->MakeViewCenterButton()->click();
            return kRejected;
        };
        bar.OnDoubleClick();
        // The fields show the block's position as whole numbers.
        QCOMPARE(shown, QStringList({"M3dInfoEditor", QString::number(x), QString::number(y), QString::number(z)}));
        QCOMPARE(names.size(), int(block->GetPlacedSubObjects().size()));
        QStringList sorted = names;
        sorted.sort();
        // The sub-file names appear in sorted order.
        QCOMPARE(names, sorted);
        QCOMPARE(doc->m_Track->m_LookX, 100.0);
        QCOMPARE(doc->m_Track->m_LookY, 20.0);
        QCOMPARE(doc->m_Track->m_LookZ, -5.0);
        QCOMPARE(block->GetX(), x);

        // OK stores the values truncated toward zero; a bad number is
        // refused first.
        env.dialogs = [&](QDialog& d) {
            auto* e = qobject_cast<CM3dInfoEditor*>(&d);
            if (!e)
                return kRejected;
            e->Field(0)->setText("x");
            e->accept();
            if (e->result() == kAccepted)
                return kAccepted;
            e->Field(0)->setText("12.7");
            e->Field(1)->setText("-12.7");
            e->Field(2)->setText("3");
            e->accept();
            return e->result();
        };
        bar.OnDoubleClick();
        QCOMPARE(prompts.messages, std::vector<std::string>{"Please enter a number."});
        QCOMPARE(block->GetX(), 12);
        QCOMPARE(block->GetY(), -12);
        QCOMPARE(block->GetZ(), 3);
        // One undo step puts the block back.
        QVERIFY(doc->Commands().Undo());
        // A single undo restores both X and Y, so the editor's change was one command.
        QCOMPARE(block->GetX(), x);
        QCOMPARE(block->GetY(), y);
    }

    void exportAndImportPPM()
    {
        QTemporaryDir root;
        const QString game = MakeGame(root);
        CGuiTestEnv env;
        CZelkaEditorDoc* track = OpenDemo(env, game, true);
        CDialogPrompts prompts(env);
        // The last image document among the open documents is the texture archive under test.
        CBfaImageDocument* images = nullptr;
        for (const auto& d : env.App().Documents())
            if (auto* i = dynamic_cast<CBfaImageDocument*>(d.get()))
                images = i;
        QVERIFY(track && images);
        CBfa& archive = images->Archive();
        QVERIFY(archive.GetImageCount() >= 2);

        QTemporaryDir out;
        // Given the base name tex.ppm, the export writes one tex_<i>.ppm file per image in the
        // archive.
        env.dialogs = [&](QDialog& d) { return ChooseFile(d, out.path() + "/tex.ppm"); };
        images->OnCommand(ID_EXPORT_PPM);
        for (int i = 0; i < archive.GetImageCount(); ++i)
            QVERIFY(QFile::exists(out.path() + QString("/tex_%1.ppm").arg(i)));

        // A picture of one colour goes back into image 1.
        CBfaImage* image = archive.GetImage(1);
        const int w = image->GetWidth(), h = image->GetHeight();
        // This builds a binary P6 PPM with a comment line, the image's width and height, and a
        // maximum of 255, followed by w*h*3 zero bytes. The loop sets every pixel to 200, 10, 30,
        // counting from where the pixel bytes start, size - w*h*3.
        QByteArray ppm = QByteArray("P6\n# edited\n") + QByteArray::number(w) + " " + QByteArray::number(h) +
                         "\n255\n" + QByteArray(w * h * 3, '\0');
        for (int p = 0; p < w * h; ++p) {
            ppm[ppm.size() - w * h * 3 + p * 3] = char(200);
            ppm[ppm.size() - w * h * 3 + p * 3 + 1] = char(10);
            ppm[ppm.size() - w * h * 3 + p * 3 + 2] = char(30);
        }
        QFile f(out.path() + "/tex_1.ppm");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(ppm);
        f.close();

        // Cancelling the selector asks no question.
        int selectors = 0;
        QStringList seen;
        // The selector lists one row per image, with row 1 labelled tex_1.ppm. OK stays disabled
        // until a row is chosen. Cancelling it must raise no palette question.
        env.dialogs = [&](QDialog& d) {
            if (qobject_cast<QFileDialog*>(&d))
                return ChooseFile(d, out.path() + "/tex.ppm");
            if (auto* s = qobject_cast<CImportSelector*>(&d)) {
                ++selectors;
                seen << s->windowTitle() << QString::number(s->List()->count()) << s->List()->item(1)->text()
                     << (s->OkButton()->isEnabled() ? "enabled" : "disabled");
            }
            return kRejected;
        };
        images->OnCommand(ID_IMPORT_PPM);
        QCOMPARE(selectors, 1);
        QCOMPARE(seen,
                 QStringList({"Import Selector", QString::number(archive.GetImageCount()), "tex_1.ppm", "disabled"}));
        QVERIFY(prompts.questions.empty());

        // The archive's window repaints when its pictures change.
        env.App().MainFrame()->show();
        auto* view = qobject_cast<CBfaImageView*>(images->GetViews().value(0));
        QVERIFY(view && QTest::qWaitForWindowExposed(view));
        CPaintCounter paints(view->viewport());
        QTest::qWait(50);
        int paintsBefore = paints.Count();

        const QImage before = CBfaImageView::ImageOf(archive, 1);
        // The track keeps its own texture object under the same name, separate from the archive's
        // image. Its revision is recorded to detect that the import reached it.
        const CBfaImage* texture = track->m_Textures.FindTexture(image->GetName());
        QVERIFY(texture && texture != image);
        const auto textureRevision = texture->GetRevision();
        // The palette question is answered with yes.
        prompts.yes = true;
        env.dialogs = [&](QDialog& d) {
            if (qobject_cast<QFileDialog*>(&d))
                return ChooseFile(d, out.path() + "/tex.ppm");
            if (auto* s = qobject_cast<CImportSelector*>(&d)) {
                // Row 1 picks tex_1.ppm. OK must be enabled once a row is chosen.
                s->List()->setCurrentRow(1);
                return s->OkButton()->isEnabled() ? kAccepted : kRejected;
            }
            return kRejected;
        };
        images->OnCommand(ID_IMPORT_PPM);
        QCOMPARE(prompts.questions, std::vector<std::string>{"Do want to override the color palette"});
        const QImage after = CBfaImageView::ImageOf(archive, 1);
        QVERIFY(after != before);
        // Image 1 now shows the PPM's single colour at its first pixel.
        QCOMPARE(after.pixel(0, 0), qRgb(200, 10, 30));
        // The track's own copy of the archive draws the new picture.
        QVERIFY(texture->GetRevision() != textureRevision);
        QCOMPARE(texture->GetRGBA()[0], std::uint8_t(200));
        QCOMPARE(texture->GetRGBA()[1], std::uint8_t(10));
        // QTRY_VERIFY keeps polling until a repaint arrives, since the repaint can come after the
        // command returns.
        QTRY_VERIFY(paints.Count() > paintsBefore);

        // Undo brings the old picture back to both.
        paintsBefore = paints.Count();
        // One undo restores the archive's picture, changes the track's texture away from the
        // imported colour, and repaints the view again.
        QVERIFY(images->Commands().Undo());
        QCOMPARE(CBfaImageView::ImageOf(archive, 1), before);
        QVERIFY(texture->GetRGBA()[0] != 200 || texture->GetRGBA()[1] != 10);
        QTRY_VERIFY(paints.Count() > paintsBefore);

        // A missing PPM file is reported.
        env.dialogs = [&](QDialog& d) {
            if (qobject_cast<QFileDialog*>(&d))
                return ChooseFile(d, out.path() + "/other.ppm");
            if (auto* s = qobject_cast<CImportSelector*>(&d)) {
                // Row 0 is accepted for a base name with no matching file, so one "Can't find
                // Image" message is expected. The earlier steps left the message list empty.
                s->List()->setCurrentRow(0);
                return kAccepted;
            }
            return kRejected;
        };
        images->OnCommand(ID_IMPORT_PPM);
        QCOMPARE(prompts.messages.size(), std::size_t(1));
        QVERIFY(QString::fromStdString(prompts.messages[0]).startsWith("Can't find Image"));
    }
};

int main(int argc, char** argv)
{
    // Settings are isolated before QApplication is created. qExec then runs each private slot in
    // turn, with init before each one.
    CGuiTestEnv::IsolateSettings();
    QApplication app(argc, argv);
    TrackCommandsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "CTrackDocCommandsTest.moc"

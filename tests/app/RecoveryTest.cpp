// No edit lost to a crash: the real editor, killed with SIGKILL after an
// edit it autosaved, is started again (here, in the test's process), and
// "Recover" clicked in "Recover Unsaved Work" brings the edit back as an
// unsaved change; the game's files never change until the user saves.
#include "CGuiTestSupport.h"

#include "CAutosave.h"
#include "CBfa.h"
#include "CBfaImage.h"
#include "CBfaImageDocument.h"
#include "CBfp.h"
#include "CBfpKeep.h"
#include "CCommandIds.h"
#include "CM3d.h"
#include "CM3dSubObject.h"
#include "CMovePointCommand.h"
#include "CVertex.h"
#include "CDialogRunner.h"
#include "CMainFrame.h"
#include "CRecoveryDialog.h"
#include "CRecoveryFolder.h"
#include "CZelkaEditorApp.h"
#include "CZelkaEditorDoc.h"
#include "mfc_streambuf.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <memory>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
QString RecoveryRoot()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath("recovery");
}

// The manifests in the recovery folder.
QStringList Manifests()
{
    QStringList found;
    QDirIterator it(RecoveryRoot(), {"manifest"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

// The bytes of every file of the game, by path.
QMap<QString, QByteArray> Snapshot(const QString& game)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(game, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[path] = ReadFile(path);
    }
    return files;
}

// What the keep file holds after "Copy Best to Overtaking".
QByteArray KeepWithBestCopied(const QString& path)
{
    CBfpKeep keep;
    keep.Load(path.toStdString());
    keep.CopyBestLine(2);
    const std::vector<std::uint8_t> bytes = keep.Serialize();
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
}

// Answers "Recover Unsaved Work" with a click on one of its buttons.
std::function<int(QDialog&)> Click(QPushButton* (CRecoveryDialog::*button)() const, int* shown = nullptr)
{
    return [button, shown](QDialog& d) {
        auto* dialog = qobject_cast<CRecoveryDialog*>(&d);
        if (!dialog)
            return static_cast<int>(QDialog::Rejected);
        if (shown)
            ++*shown;
        dialog->show();
        QTest::mouseClick((dialog->*button)(), Qt::LeftButton);
        return dialog->result();
    };
}

// Leaves an orphan in the recovery folder as a killed editor does: a track
// document's data with one keep file, its session's editor gone.
void LeaveOrphan(const QString& keepPath, const QByteArray& bytes, bool damaged)
{
    pid_t child = fork();
    if (child == 0) {
        CRecoveryFolder folder(RecoveryRoot().toStdString());
        folder.Claim(nullptr);
        CRecoveryFolder::Document doc;
        doc.title = "Demo_Keep.bfp";
        doc.files.resize(1);
        doc.files[0].role = "keep";
        doc.files[0].original = keepPath.toStdString();
        std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
        folder.Write("doc-1", doc, {&data}, nullptr);
        if (damaged)
            QFile::resize(QString::fromStdString(folder.Session()) + "/doc-1/0-keep-1.data", 100);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
}

// The editor as a user drives it, in a process of its own that the test
// kills: opens the game's Demo track, moves a vertex of a model of the big
// file (nothing else), waits for the autosave, then File > Save, prints
// "saved" and runs on until killed.
int EditSaveAndWait(const QString& game)
{
    CGuiTestEnv env;
    CZelkaEditorDoc* doc = OpenDemo(env, game);
    if (!doc)
        return 2;
    auto* sub = doc->m_Track->GetModel(0)->m_SubObjects.At<CM3dSubObject>(0);
    CVertex* vertex = sub->GetVertex(0);
    if (!doc->Commands().Do(std::make_unique<CMovePointCommand>(vertex, vertex->m_X + 1, vertex->m_Y, vertex->m_Z)))
        return 3;
    QElapsedTimer waited;
    waited.start();
    while (Manifests().isEmpty() && waited.elapsed() < 30000)
        QTest::qWait(50);
    if (Manifests().isEmpty())
        return 4;
    env.App().MainFrame()->OnCommand(ID_FILE_SAVE);
    std::printf("%s\n", doc->IsModified() ? "still modified" : "saved");
    std::fflush(stdout);
    // Killed long before this.
    QTest::qWait(120000);
    return 5;
}
} // namespace

class RecoveryTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        CGuiTestEnv::ClearSettings();
        QDir(RecoveryRoot()).removeRecursively();
    }

    // The real editor, killed after its autosave; the next start recovers.
    void aKilledEditorsEditComesBack_data()
    {
        QTest::addColumn<bool>("trackSet");
        QTest::newRow("track set with a keep edit") << true;
        QTest::newRow("keep file alone") << false;
    }
    void aKilledEditorsEditComesBack()
    {
        QFETCH(bool, trackSet);
        QTemporaryDir root;
        const QString game = MakeGame(root);
        const QString keepPath = game + "/Data/BigFiles/Data/Demo_Keep.bfp";
        const QMap<QString, QByteArray> before = Snapshot(game);
        const QByteArray expected = KeepWithBestCopied(keepPath);
        QVERIFY(expected != before[keepPath]);

        // "Copy Best to Overtaking" changes the keep file without asking.
        QProcess editor;
        QStringList args{"--game-dir", game};
        if (trackSet)
            args << "--open-track"
                 << "Demo";
        else
            args << keepPath;
        args << "--command" << QString::number(32841);
        editor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        editor.start(ZELKA_EDITOR_PATH, args);
        QVERIFY(editor.waitForStarted(10000));
        QElapsedTimer waited;
        waited.start();
        while (Manifests().isEmpty() && waited.elapsed() < 30000)
            QTest::qWait(100);
        QVERIFY2(!Manifests().isEmpty(), "no autosave within 30 s");
        QTest::qWait(300);
        editor.kill(); // SIGKILL
        QVERIFY(editor.waitForFinished(10000));
        QCOMPARE(Snapshot(game), before);

        CGuiTestEnv env;
        int shown = 0;
        env.dialogs = Click(&CRecoveryDialog::RecoverButton, &shown);
        QCOMPARE(env.App().OfferRecovery(), 1);
        QCOMPARE(shown, 1);
        QCOMPARE(Snapshot(game), before);
        QCOMPARE(env.App().Documents().size(), std::size_t(1));
        auto* doc = dynamic_cast<CZelkaEditorDoc*>(env.App().Documents().front().get());
        QVERIFY(doc);
        QVERIFY(doc->IsModified());
        QVERIFY(doc->GetTitleWithMarker().endsWith("*"));
        QVERIFY(!doc->Commands().CanUndo());
        QCOMPARE(QString::fromStdString(doc->KeepPath()), keepPath);
        const std::vector<std::uint8_t> held = doc->m_Keep->Serialize();
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(held.data()), static_cast<int>(held.size())), expected);
        // Nothing is offered twice; the recovered data is this run's now.
        QCOMPARE(Manifests().size(), 1);
        QVERIFY(Manifests().front().contains(QString::fromStdString(env.App().Recovery()->Session())));

        // Saving writes the recovered edit and ends the recovery data.
        QVERIFY(trackSet ? doc->SaveAllFiles() : env.App().SaveDocument(doc, keepPath));
        QCOMPARE(ReadFile(keepPath), expected);
        QVERIFY(!doc->IsModified());
        QVERIFY(Manifests().isEmpty());
    }

    // Save Track of a real editor finishes (both files in place) and the
    // editor is killed while the "Unk2=... Size=..." box waits for its OK:
    // the saved track is not offered as lost work at the next start, whether
    // the edit was autosaved before the save or an autosave fell due while
    // the box was up.
    void aFinishedSaveTrackIsNotOfferedAsLostWork_data()
    {
        QTest::addColumn<int>("saveDelay"); // ms from the edit to the save
        QTest::newRow("autosave due while the box is up") << 0;
        QTest::newRow("autosaved before the save") << 4000;
    }
    void aFinishedSaveTrackIsNotOfferedAsLostWork()
    {
        QFETCH(int, saveDelay);
        QTemporaryDir root;
        const QString game = MakeGame(root);
        const QString keep = game + "/Data/BigFiles/Data/Demo_Keep.bfp";
        const QByteArray newKeep = KeepWithBestCopied(keep);
        QProcess editor;
        editor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        editor.start(ZELKA_EDITOR_PATH, {"--game-dir", game, "--open-track", "Demo", "--command", "32841",
                                         "--save-track", "Demo", "--save-delay", QString::number(saveDelay)});
        QVERIFY(editor.waitForStarted(10000));
        QElapsedTimer waited;
        waited.start();
        if (saveDelay > 0) {
            while (Manifests().isEmpty() && waited.elapsed() < 30000)
                QTest::qWait(50);
            QVERIFY2(!Manifests().isEmpty(), "no autosave before the save");
            QVERIFY(ReadFile(keep) != newKeep);
        }
        while (ReadFile(keep) != newKeep && waited.elapsed() < 60000)
            QTest::qWait(20);
        QVERIFY2(ReadFile(keep) == newKeep, "the editor did not save within a minute");
        // Longer than an autosave waits for the edits to rest.
        QTest::qWait(CAutosave::kIdleMs + 1500);
        QCOMPARE(editor.state(), QProcess::Running); // the box holds it
        QVERIFY2(Manifests().isEmpty(), qPrintable(Manifests().join(", ")));
        editor.kill();
        QVERIFY(editor.waitForFinished(10000));

        CGuiTestEnv env;
        int shown = 0;
        env.dialogs = Click(&CRecoveryDialog::RecoverButton, &shown);
        QCOMPARE(env.App().OfferRecovery(), 0);
        QCOMPARE(shown, 0);
        QVERIFY(env.App().Documents().empty());
        QVERIFY(Manifests().isEmpty());
        QCOMPARE(ReadFile(keep), newKeep);
    }

    // File > Save of a track set whose keep file is as it was (only a
    // model of the big file was edited) is the save point as Save Track
    // is: an editor killed after it leaves nothing to offer.
    void aPlainSaveOfTheEditedBigFileIsNotOfferedAsLostWork()
    {
        QTemporaryDir root;
        const QString game = MakeGame(root);
        const QString track = game + "/Data/BigFiles/Tracks/Demo.bfp";
        const QByteArray oldTrack = ReadFile(track);
        QProcess editor;
        editor.setProcessChannelMode(QProcess::SeparateChannels);
        editor.setReadChannel(QProcess::StandardOutput);
        editor.start(QCoreApplication::applicationFilePath(), {"--edit-save-and-wait", game});
        QVERIFY(editor.waitForStarted(10000));
        QElapsedTimer waited;
        waited.start();
        while (!editor.canReadLine() && editor.state() == QProcess::Running && waited.elapsed() < 60000)
            editor.waitForReadyRead(200);
        const QString state = QString::fromLatin1(editor.readLine()).trimmed();
        QVERIFY2(!state.isEmpty(), "the editor did not save within a minute");
        const QByteArray newTrack = ReadFile(track);
        QVERIFY(newTrack != oldTrack);
        // Longer than an autosave waits for the edits to rest.
        QTest::qWait(CAutosave::kIdleMs + 1000);
        QVERIFY2(Manifests().isEmpty(), qPrintable(Manifests().join(", ")));
        editor.kill();
        QVERIFY(editor.waitForFinished(10000));

        CGuiTestEnv env;
        int shown = 0;
        env.dialogs = Click(&CRecoveryDialog::RecoverButton, &shown);
        QCOMPARE(env.App().OfferRecovery(), 0);
        QCOMPARE(shown, 0);
        QVERIFY(env.App().Documents().empty());
        QCOMPARE(ReadFile(track), newTrack);
        QCOMPARE(state, QString("saved"));
    }

    // Save Track of a real editor killed at moments spread over the save:
    // the pair on disk is always both old or both new (and whole), or the
    // next start says which set may be mixed; no temporary file survives
    // the next start.
    void aKilledSaveTrackLeavesAWholeSetOrSaysSo()
    {
        QTemporaryDir root;
        const QString game = MakeGame(root);
        const QString track = game + "/Data/BigFiles/Tracks/Demo.bfp";
        const QString keep = game + "/Data/BigFiles/Data/Demo_Keep.bfp";
        const QByteArray oldTrack = ReadFile(track), oldKeep = ReadFile(keep);
        const QByteArray newKeep = KeepWithBestCopied(keep);
        auto restore = [&] {
            for (const QString& folder : {QFileInfo(track).path(), QFileInfo(keep).path()})
                QDir(folder + "/ZelkaEditor Backups").removeRecursively();
            QFile::remove(track);
            QFile::remove(keep);
            QFile t(track), k(keep);
            QVERIFY(t.open(QIODevice::WriteOnly) && t.write(oldTrack) == oldTrack.size());
            QVERIFY(k.open(QIODevice::WriteOnly) && k.write(oldKeep) == oldKeep.size());
        };
        // The track's bytes do not change ("Copy Best to Overtaking" edits
        // the keep file): a new track file is told by its new inode.
        auto inode = [](const QString& path) {
            struct stat st {};
            return ::stat(path.toLocal8Bit().constData(), &st) == 0 ? static_cast<qint64>(st.st_ino) : -1;
        };
        auto start = [&](QProcess& editor) {
            editor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            editor.start(ZELKA_EDITOR_PATH,
                         {"--game-dir", game, "--open-track", "Demo", "--command", "32841", "--save-track", "Demo"});
            return editor.waitForStarted(10000);
        };
        // One save left to finish: how long until the keep file is new.
        restore();
        qint64 whole = 0;
        {
            QProcess editor;
            QVERIFY(start(editor));
            QElapsedTimer timer;
            timer.start();
            while (ReadFile(keep) != newKeep && timer.elapsed() < 60000)
                QTest::qWait(5);
            whole = timer.elapsed();
            QVERIFY2(ReadFile(keep) == newKeep, "the editor did not save within a minute");
            editor.kill();
            editor.waitForFinished(10000);
        }
        CRecoveryFolder next(RecoveryRoot().toStdString());
        next.InterruptedSaves();
        const int tries = 16;
        int oldPairs = 0, newPairs = 0, mixedTold = 0;
        for (int i = 0; i < tries; ++i) {
            restore();
            const qint64 trackInode = inode(track);
            QProcess editor;
            QVERIFY(start(editor));
            // From well before the save to just after it.
            QTest::qWait(static_cast<int>(std::max<qint64>(0, whole - 150 + (200 * i) / tries)));
            editor.kill();
            QVERIFY(editor.waitForFinished(10000));
            const QByteArray t = ReadFile(track), k = ReadFile(keep);
            QVERIFY2(t == oldTrack, "the track file is not whole");
            QVERIFY2(k == oldKeep || k == newKeep, "the keep file is not whole");
            const bool trackNew = inode(track) != trackInode, keepNew = k == newKeep;
            bool told = false;
            for (const CRecoveryFolder::Interrupted& cut : next.InterruptedSaves())
                told = told || !cut.message.empty();
            if (trackNew != keepNew) {
                QVERIFY2(told, "a mixed set, and the next start says nothing");
                ++mixedTold;
            } else {
                ++(keepNew ? newPairs : oldPairs);
            }
            for (const QString& folder : {QFileInfo(track).path(), QFileInfo(keep).path()})
                for (const QString& dir : {folder, folder + "/ZelkaEditor Backups"})
                    QVERIFY2(QDir(dir).entryList({"*.zelka-*.tmp"}, QDir::Files | QDir::Hidden).isEmpty(),
                             qPrintable("a temporary file survived the next start in " + dir));
            next.ForgetEmptySessions();
        }
        qInfo("Save Track killed %d times: %d old pairs, %d new pairs, %d mixed and told", tries, oldPairs, newPairs,
              mixedTold);
    }

    // Later keeps the files for the next start, Discard removes them, and
    // a damaged copy is told and never recovered.
    void laterKeepsDiscardRemovesDamagedIsSkipped()
    {
        QTemporaryDir root;
        const QString game = MakeGame(root);
        const QString keepPath = game + "/Data/BigFiles/Data/Demo_Keep.bfp";
        LeaveOrphan(keepPath, KeepWithBestCopied(keepPath), false);
        {
            CGuiTestEnv env;
            env.dialogs = Click(&CRecoveryDialog::LaterButton);
            QCOMPARE(env.App().OfferRecovery(), 0);
            QVERIFY(env.App().Documents().empty());
        }
        QCOMPARE(Manifests().size(), 1);
        {
            CGuiTestEnv env;
            env.dialogs = Click(&CRecoveryDialog::DiscardButton);
            QCOMPARE(env.App().OfferRecovery(), 0);
        }
        QVERIFY(Manifests().isEmpty());

        LeaveOrphan(keepPath, KeepWithBestCopied(keepPath), true);
        CGuiTestEnv env;
        QString state;
        env.dialogs = [&state](QDialog& d) {
            auto* dialog = qobject_cast<CRecoveryDialog*>(&d);
            if (!dialog)
                return static_cast<int>(QDialog::Rejected);
            state = dialog->List()->topLevelItem(0)->text(2);
            dialog->show();
            QTest::mouseClick(dialog->RecoverButton(), Qt::LeftButton);
            return dialog->result();
        };
        QCOMPARE(env.App().OfferRecovery(), 0);
        QVERIFY2(state.startsWith("damaged: "), qPrintable(state));
        QVERIFY(env.App().Documents().empty());
        const std::string output = env.App().MainFrame()->StreamBuffer()->Text();
        QVERIFY(output.find("cannot be used") != std::string::npos);
    }

    // A run that only takes a picture has nobody to answer the offer of
    // unsaved work: it goes on without waiting, and the work is kept for a
    // start with someone at the screen.
    void aScreenshotRunLeavesUnsavedWorkForLater()
    {
        QTemporaryDir root;
        const QString game = MakeGame(root);
        const QString keepPath = game + "/Data/BigFiles/Data/Demo_Keep.bfp";
        LeaveOrphan(keepPath, KeepWithBestCopied(keepPath), false);
        const QStringList before = Manifests();
        QCOMPARE(before.size(), 1);

        QProcess editor;
        editor.setProcessChannelMode(QProcess::MergedChannels);
        const QString picture = root.filePath("shot.png");
        editor.start(ZELKA_EDITOR_PATH, {"--game-dir", game, "--screenshot", picture});
        QVERIFY(editor.waitForStarted(10000));
        const bool finished = editor.waitForFinished(60000);
        if (!finished)
            editor.kill();
        QVERIFY2(finished, "the editor waits for a click on the offer of unsaved work");
        QCOMPARE(editor.exitCode(), 0);
        QVERIFY(QFileInfo(picture).size() > 0);
        QCOMPARE(Manifests(), before);
    }

    // A run that only takes a picture leaves the user's settings as they
    // were: the file it opened is not a recent file, the window's layout is
    // not stored, and the settings it was started with are read.
    void aScreenshotRunChangesNoSetting()
    {
        QTemporaryDir root;
        const QString game = MakeGame(root);
        QSettings user(QSettings::UserScope, "RuvedAdoravAdozavud", "ZelkaEditor");
        user.setValue("Recent File List/File1", "/somewhere/Earlier.bfp");
        user.sync();
        const QString file = QFileInfo(user.fileName()).exists() ? user.fileName() : QString();
        QVERIFY(!file.isEmpty());
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();

        QProcess editor;
        editor.setProcessChannelMode(QProcess::MergedChannels);
        const QString picture = root.filePath("shot.png");
        editor.start(ZELKA_EDITOR_PATH, {game + "/Data/BigFiles/Tracks/Demo.bfp", "--screenshot", picture});
        QVERIFY(editor.waitForStarted(10000));
        QVERIFY(editor.waitForFinished(60000));
        QCOMPARE(editor.exitCode(), 0);
        QVERIFY(QFileInfo(picture).size() > 0);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }

    // An archive changed in the editor is autosaved and recovered too, and
    // an autosave writes nothing into the game folder.
    void anArchiveIsAutosavedAndRecovered()
    {
        QTemporaryDir root;
        const QString game = MakeGame(root);
        const QString archivePath = game + "/Data/BFAs/Demo.bfa";
        const QMap<QString, QByteArray> before = Snapshot(game);
        QByteArray changed;
        {
            CGuiTestEnv env;
            auto* doc = dynamic_cast<CBfaImageDocument*>(env.App().OpenDocumentFile(archivePath));
            QVERIFY(doc);
            CBfaImage* image = doc->Archive().GetImage(0);
            image->Pixels()[0] = static_cast<std::uint8_t>(image->PixelData()[0] + 1);
            doc->SetModifiedFlag(true);
            QVERIFY(env.App().Autosave()->SaveNow(doc));
            const std::vector<std::uint8_t> bytes = doc->Archive().Serialize();
            changed = QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
            QCOMPARE(Snapshot(game), before);
            // Handed to a gone editor, as a kill leaves it.
            const QString lock = QString::fromStdString(env.App().Recovery()->Session()) + "/lock";
            pid_t child = fork();
            if (child == 0)
                _exit(0);
            int status = 0;
            waitpid(child, &status, 0);
            QFile f(lock);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(QByteArray::number(child) + "\n");
            f.close();
            // The session is left as the killed editor left it: the run
            // that ends here takes away only what it finds under its name.
            QDir().rename(QString::fromStdString(env.App().Recovery()->Session()),
                          QString::fromStdString(env.App().Recovery()->Session()) + "-kept");
        }
        CGuiTestEnv env;
        env.dialogs = Click(&CRecoveryDialog::RecoverButton);
        QCOMPARE(env.App().OfferRecovery(), 1);
        auto* doc = dynamic_cast<CBfaImageDocument*>(env.App().Documents().front().get());
        QVERIFY(doc);
        QVERIFY(doc->IsModified());
        const std::vector<std::uint8_t> held = doc->Archive().Serialize();
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(held.data()), static_cast<int>(held.size())), changed);
        QCOMPARE(Snapshot(game), before);
    }
};

int main(int argc, char** argv)
{
    // The editor that a test kills shares the test's settings and folders.
    const bool child = argc == 3 && std::string(argv[1]) == "--edit-save-and-wait";
    if (!child)
        CGuiTestEnv::IsolateSettings();
    QApplication app(argc, argv);
    QApplication::setApplicationName("ZelkaEditor");
    QApplication::setOrganizationName("RuvedAdoravAdozavud");
    if (child)
        return EditSaveAndWait(QString::fromLocal8Bit(argv[2]));
    RecoveryTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "RecoveryTest.moc"

// Start-up, settings, game directory, track sets and menus of the editor.
#include "CGuiTestSupport.h"

#include "CBfp.h"
#include "CM3d.h"
#include "CBfpKeep.h"
#include "CCommandIds.h"
#include "CMainFrame.h"
#include "CObjectTreeModel.h"
#include "CPathResolver.h"
#include "CQtSettings.h"
#include "CSynthGame.h"
#include "CTrackSelector.h"
#include "CZelkaEditorApp.h"
#include "CZelkaEditorDoc.h"
#include "mfc_streambuf.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {
std::string Text(CZelkaEditorApp& app, TreeEntry e) { return app.ObjectTree()->GetText(e); }

// Returns the texts of e's direct children in tree order. Callers compare the whole vector, so
// order matters.
std::vector<std::string> ChildTexts(CZelkaEditorApp& app, TreeEntry e)
{
    std::vector<std::string> texts;
    for (int i = 0; i < app.ObjectTree()->GetChildCount(e); ++i)
        texts.push_back(Text(app, app.ObjectTree()->GetChild(e, i)));
    return texts;
}

// Creates any missing parent folders, then an empty file. A failing QVERIFY here returns only from
// this helper, not from the calling test.
void Touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
}
} // namespace

class EditorAppTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test. It clears both the user-scope and the machine-scope stores, so values
    // written by one test, such as proximity editing or GameDirectory, cannot change the next one.
    void init()
    {
        QSettings(QSettings::UserScope, "RuvedAdoravAdozavud", "ZelkaEditor").clear();
        QSettings(QSettings::SystemScope, "Quillfern", "Zelka").clear();
    }

    void settingsLiveInTheTestFolder()
    {
        CGuiTestEnv env;
        QVERIFY(env.App().Settings().Store().fileName().startsWith(CGuiTestEnv::ConfigDir()));
    }

    // The first environment lives in its own block, so it is destroyed before the store is read
    // back. The value must be on disk by then. A fresh environment must then start with proximity
    // editing on and log it as enabled.
    void proximityEditingSurvivesARestart()
    {
        {
            CGuiTestEnv env;
            QVERIFY(env.App().MainFrame()->StreamBuffer()->Text().find("Proximity Editing Disabled\r\n") !=
                    std::string::npos);
            env.App().MainFrame()->OnCommand(ID_PROXIMITY_EDITING);
            QVERIFY(env.App().IsProximityEditing());
        }
        QCOMPARE(QSettings(QSettings::UserScope, "RuvedAdoravAdozavud", "ZelkaEditor")
                     .value("Settings/proximityEditing")
                     .toInt(),
                 1);
        CGuiTestEnv env;
        QVERIFY(env.App().IsProximityEditing());
        QVERIFY(env.App().MainFrame()->StreamBuffer()->Text().find("Proximity Editing Enabled\r\n") !=
                std::string::npos);
    }

    void machineGameDirectoryIsCutAtItsLastSeparator_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        // Only the part after the last separator is cut. "C:\Games\Zelka\" loses just its trailing
        // separator, while without one the last folder goes. A value with no separator gives an
        // empty path, and forward slashes count as separators too.
        QTest::newRow("trailing backslash") << "C:\\Games\\Zelka\\"
                                            << "C:\\Games\\Zelka";
        QTest::newRow("no trailing backslash") << "C:\\Games\\Zelka"
                                               << "C:\\Games";
        QTest::newRow("no separator") << "Zelka"
                                      << "";
        QTest::newRow("slash counts here") << "/opt/games/zelka/"
                                           << "/opt/games/zelka";
    }
    void machineGameDirectoryIsCutAtItsLastSeparator()
    {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        QSettings machine(QSettings::SystemScope, "Quillfern", "Zelka");
        // The value is synced before the environment starts, so the app finds it when it reads the
        // machine store at start-up.
        machine.setValue("GameDirectory", value);
        machine.sync();
        CGuiTestEnv env;
        QCOMPARE(QString::fromStdString(env.App().GetGameDirectory()), expected);
    }

    // The user's ZelkaLocation wins over the machine value, even though that folder does not
    // exist. A command-line override wins over both.
    void userLocationWinsOverTheMachineValue()
    {
        QSettings machine(QSettings::SystemScope, "Quillfern", "Zelka");
        machine.setValue("GameDirectory", "C:\\Games\\Zelka\\");
        machine.sync();
        CGuiTestEnv env;
        env.App().Settings().WriteString("Preferences", "ZelkaLocation", "/no/such/folder");
        QCOMPARE(env.App().GetGameDirectory(), std::string("/no/such/folder"));
        QVERIFY(CTrackSelector::TrackNames("/no/such/folder").isEmpty());
        env.App().SetGameDirectoryOverride("/from/the/command/line");
        QCOMPARE(env.App().GetGameDirectory(), std::string("/from/the/command/line"));
        // The override is not stored.
        QCOMPARE(env.App().Settings().GetString("Preferences", "ZelkaLocation", ""), std::string("/no/such/folder"));
    }

    void openTrackWithoutDirectoryAsksForOneAndStops()
    {
        CGuiTestEnv env;
        QTemporaryDir chosen;
        int browsers = 0;
        // Only a folder browser is accepted, with the temporary folder picked. Any other dialog is
        // rejected, so the track selector cannot open a track.
        env.dialogs = [&](QDialog& d) {
            if (auto* f = qobject_cast<QFileDialog*>(&d)) {
                ++browsers;
                f->selectFile(chosen.path());
                return static_cast<int>(QDialog::Accepted);
            }
            return static_cast<int>(QDialog::Rejected); // the track selector must not come
        };
        env.App().MainFrame()->OnCommand(ID_OPEN_TRACK);
        QCOMPARE(env.prompts.errors, std::vector<std::string>{"You must set your Zelka Directory first"});
        QCOMPARE(browsers, 1);
        // Picking a folder sets the game directory, but the command still stops there and opens no
        // document.
        QVERIFY(!env.App().GetGameDirectory().empty());
        QVERIFY(env.App().Documents().empty());
    }

    void cancelledFolderBrowserSaysSo()
    {
        CGuiTestEnv env;
        // Nothing picks a folder in the browser here. The app reports that no directory was found
        // and leaves the game directory empty.
        env.App().OnEditZelkaLocation();
        QCOMPARE(env.prompts.messages, std::vector<std::string>{"Failed to find Zelka directory"});
        QVERIFY(env.App().GetGameDirectory().empty());
    }

    void trackSelectorListsNamesUpToBfp()
    {
        QTemporaryDir dir;
        for (const char* f : {"Oval.bfp", "Oval_Keep.bfp", "Big.BFP", "notes.txt"})
            Touch(dir.path() + "/Data/BigFiles/Tracks/" + f);
        // Only names ending in lower-case ".bfp" are listed, without that ending. "Big.BFP" and
        // "notes.txt" are left out, and the list begins with an empty entry.
        QCOMPARE(CTrackSelector::TrackNames(dir.path()), QStringList({"", "Oval", "Oval_Keep"}));
    }

    // An empty list is explained in the output window: where the tracks were
    // looked for, and why none were found there.
    void anEmptyTrackSelectorSaysWhereItLooked_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("why");
        QTest::newRow("no tracks folder") << QString("Zelka/readme.txt") << QString("does not exist");
        QTest::newRow("no .bfp in it") << QString("Data/BigFiles/Tracks/notes.txt")
                                       << QString("holds no track (no .bfp file)");
    }
    void anEmptyTrackSelectorSaysWhereItLooked()
    {
        QFETCH(QString, file);
        QFETCH(QString, why);
        CGuiTestEnv env;
        QTemporaryDir dir;
        Touch(dir.path() + "/" + file);
        // Building the selector is enough to write the explanation to the output window; it is
        // never run as a dialog.
        CTrackSelector selector(dir.path(), nullptr);
        const QString folder = QDir::toNativeSeparators(dir.path() + "/Data/BigFiles/Tracks");
        // The expected line uses native separators for both the tracks folder and the game folder.
        // QVERIFY2 prints the whole output if the line is missing.
        const std::string line = "No tracks: " + folder.toStdString() + " " + why.toStdString() +
                                 "; the game folder is " + QDir::toNativeSeparators(dir.path()).toStdString();
        const std::string output = env.App().MainFrame()->StreamBuffer()->Text();
        QVERIFY2(output.find(line) != std::string::npos, output.c_str());
    }

    void pathsResolveWithoutRegardToCase()
    {
        QTemporaryDir dir;
        Touch(dir.path() + "/DATA/bigfiles/Tracks/Oval.bfp");
        const std::string want = (dir.path() + "/DATA/bigfiles/Tracks/Oval.bfp").toStdString();
        // Every part of the path differs in case from the file on disk, and backslashes are used
        // as separators. Map must still return the on-disk spelling.
        QCOMPARE(CPathResolver::Map(dir.path().toStdString() + "\\Data\\BigFiles\\TRACKS\\oval.BFP"), want);
        // No match: the path comes back as it was.
        QCOMPARE(CPathResolver::Resolve(dir.path().toStdString() + "/Data/None.bfp"),
                 dir.path().toStdString() + "/Data/None.bfp");
    }

    // Demo_Free.bfp is removed from the shared game folder before the set is opened. Its entry is
    // still listed among the track's files, but a message reports it missing, no free-file entry
    // is added and m_Free stays null.
    void openTrackSetListsEveryFileOfTheSet()
    {
        CGuiTestEnv env;
        const std::string dir = CGuiTestEnv::GameDir().toStdString();
        // The objects file is missing from this copy.
        QFile::remove(QString::fromStdString(dir + "/Data/BigFiles/Data/Demo_Free.bfp"));
        env.App().OpenTrackSet(dir, "Demo", true);
        CObjectTreeModel& tree = *env.App().ObjectTree();
        TreeEntry root = tree.GetRootEntry();
        QCOMPARE(Text(env.App(), root), std::string("All Objects"));
        TreeEntry track = tree.FindChild(root, "Zelka Track Demo");
        QVERIFY(track);
        const std::string d = dir;
        // Track child entries show paths with backslashes, while the root's file entries below use
        // forward slashes.
        std::vector<std::string> expected = {
            "TrackFile " + d + "\\Data\\BigFiles\\Track\\Demo.bfp",
            "Objects " + d + "\\Data\\BigFiles\\Data\\Demo_Free.bfp",
            "Unkown Data File " + d + "\\Data\\BigFiles\\Data\\Demo_Keep.bfp",
            "Textures File " + d + "\\Data\\BFAs\\Demo.bfa",
            "Horizon File " + d + "\\Data\\BFAs\\demohor.bfa",
            "Horizon File? " + d + "\\Data\\BFAs\\demohorNA.bfa",
        };
        QCOMPARE(ChildTexts(env.App(), track), expected);
        QVERIFY(tree.FindChild(root, "Zelka File " + d + "/Data/BigFiles/Tracks/Demo.bfp"));
        QVERIFY(tree.FindChild(root, "Zelka Keep File " + d + "/Data/BigFiles/Data/Demo_Keep.bfp"));
        QVERIFY(!tree.FindChild(root, "Zelka Free File"));
        QVERIFY(tree.FindChild(root, "Zelka File " + d + "/Data/BFAs/Demo.bfa"));
        QCOMPARE(env.prompts.messages, std::vector<std::string>{"Can't find Track_Free file"});

        auto* doc = dynamic_cast<CZelkaEditorDoc*>(env.App().Documents().front().get());
        QVERIFY(doc);
        QVERIFY(doc->m_Track->m_SaveFlags);
        QVERIFY(doc->m_Free == nullptr);
        QVERIFY(doc->m_Keep->m_Points.GetCount() > 0);
        QCOMPARE(doc->m_Textures.GetCount(), 1);
        // Tracks open as big-file documents.
        QCOMPARE(env.App().MainFrame()->CurrentMenu(), 130);
        // Rewrites the Demo set into the shared game folder, putting back the file this test
        // removed for the tests that follow.
        CSynthGame::Write(dir, "Demo", CSynthModels::Size::Small, nullptr, nullptr);
    }

    // The role of a track's files decides their kind, not "_keep" in the
    // track's name: its big file opens with its models, and a plain Save
    // and the recovery data treat it as the big file it is.
    void aTrackNamedKeepOpensAsATrack()
    {
        CGuiTestEnv env;
        QTemporaryDir game;
        const std::string dir = game.path().toStdString();
        QVERIFY(CSynthGame::Write(dir, "Castle_keep", CSynthModels::Size::Small, nullptr, nullptr));
        const QString bigFile = QString::fromStdString(dir + "/Data/BigFiles/Tracks/Castle_keep.bfp");
        QFile in(bigFile);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QByteArray before = in.readAll();
        in.close();
        // The file roles must be exactly "track" then "keep". A plain Save to the document's own
        // path must then rewrite the big file byte for byte as it was.
        env.App().OpenTrackSet(dir, "Castle_keep", false);
        auto* doc = dynamic_cast<CZelkaEditorDoc*>(env.App().Documents().front().get());
        QVERIFY(doc);
        QVERIFY(doc->m_Track->GetModelCount() > 0);
        QVERIFY(doc->m_Keep->m_Points.GetCount() > 0);
        QVERIFY(env.prompts.messages.empty());
        std::vector<std::string> roles;
        for (const CDocument::FileData& f : doc->FilesToSave())
            roles.push_back(f.role);
        QCOMPARE(roles, (std::vector<std::string>{"track", "keep"}));
        QVERIFY(env.App().SaveDocument(doc, doc->GetPathName()));
        QVERIFY(in.open(QIODevice::ReadOnly));
        QCOMPARE(in.readAll(), before);
        env.App().CloseDocument(doc);
    }

    // An empty track name cannot be opened. The tree's root keeps its child count, no document is
    // created and exactly one message is shown.
    void aTrackThatCannotBeOpenedAddsNothing()
    {
        CGuiTestEnv env;
        const int before = env.App().ObjectTree()->GetChildCount(env.App().ObjectTree()->GetRootEntry());
        env.App().OpenTrackSet(CGuiTestEnv::GameDir().toStdString(), "", false);
        QCOMPARE(env.App().ObjectTree()->GetChildCount(env.App().ObjectTree()->GetRootEntry()), before);
        QVERIFY(env.App().Documents().empty());
        QCOMPARE(env.prompts.messages.size(), std::size_t(1));
    }

    void menusFollowTheActiveDocument()
    {
        CGuiTestEnv env;
        CMainFrame& frame = *env.App().MainFrame();
        // 128 is the menu set with no document open. 129 appears with a car model open and 130
        // with a track, as the later checks show.
        QCOMPARE(frame.CurrentMenu(), 128);
        QCOMPARE(frame.MenuTitles(), QStringList({"&File", "&Edit", "&View", "&Help"}));
        // The game folder and the settings are there before any document.
        QStringList settings;
        // Menu 1 of set 128 is the Edit menu; its three entries must be enabled before any
        // document exists.
        for (QAction* a : frame.Menu(128, 1)->actions())
            settings << a->text();
        QCOMPARE(settings, QStringList({"Edit Zelka Location", "Proximity Editing", "Autosave..."}));
        frame.UpdateCommandUI();
        for (int id : {ID_EDIT_ZELKA_LOCATION, ID_PROXIMITY_EDITING, ID_AUTOSAVE})
            QVERIFY(frame.Action(id)->isEnabled());
        const QString dir = CGuiTestEnv::GameDir();
        env.App().OpenDocumentFile(dir + "/Data/Cars/MainCar7.m3d");
        QCOMPARE(frame.CurrentMenu(), 129);
        QCOMPARE(frame.MenuTitles(), QStringList({"&File", "&Edit", "&View", "Add/Remove", "&Window", "&Help"}));
        QCOMPARE(frame.Menu(129, 3)->actions().size(), 4); // two items, separator, "Copy AI...."
        env.App().OpenDocumentFile(dir + "/Data/BigFiles/Tracks/Demo.bfp");
        QCOMPARE(frame.CurrentMenu(), 130);
        QCOMPARE(frame.Menu(130, 3)->actions().size(), 4); // the same: its tracks hold AI lines too
        // An archive keeps whichever menu was showing.
        env.App().OpenDocumentFile(dir + "/Data/BFAs/Demo.bfa");
        QCOMPARE(frame.CurrentMenu(), 130);
        // Commands no window handles are disabled.
        frame.UpdateCommandUI();
        QVERIFY(!frame.Action(ID_EDIT_CUT)->isEnabled());
        QVERIFY(frame.Action(ID_EXPORT_PPM)->isEnabled());
        QVERIFY(!frame.Action(ID_VIEW_SCENERY)->isEnabled());
        // Closing every window goes back to the first menu.
        env.App().CloseDocument(env.App().Documents().back().get());
        env.App().CloseDocument(env.App().Documents().back().get());
        env.App().CloseDocument(env.App().Documents().back().get());
        QTest::qWait(50);
        QVERIFY(env.App().Documents().empty());
        QCOMPARE(frame.CurrentMenu(), 128);
    }

    // Opening a path that is already open returns the same document and adds none. The path then
    // heads the recent list in absolute form.
    void reopeningAFileUsesItsDocument()
    {
        CGuiTestEnv env;
        const QString path = CGuiTestEnv::GameDir() + "/Data/BigFiles/Tracks/Demo.bfp";
        CDocument* first = env.App().OpenDocumentFile(path);
        QCOMPARE(env.App().OpenDocumentFile(path), first);
        QCOMPARE(env.App().Documents().size(), std::size_t(1));
        QCOMPARE(env.App().RecentFiles().value(0), QFileInfo(path).absoluteFilePath());
    }

    void recentFilesShowTheirPathsAsWritten()
    {
        // An '&' in a folder name is part of the path, not a keyboard mark.
        QTemporaryDir root;
        const QString path = root.path() + "/R&D/Demo.bfa";
        QVERIFY(QDir().mkpath(root.path() + "/R&D"));
        QVERIFY(QFile::copy(CGuiTestEnv::GameDir() + "/Data/BFAs/Demo.bfa", path));
        CGuiTestEnv env;
        QVERIFY(env.App().OpenDocumentFile(path));
        // The recent entry's text is "1 " plus the absolute path, with the '&' kept as written.
        QAction* recent = MenuAction(*env.App().MainFrame(), {"File", "1 " + QFileInfo(path).absoluteFilePath()});
        QVERIFY(recent);
        // Opening it from the menu finds the document by its path.
        recent->trigger();
        QCOMPARE(env.App().Documents().size(), std::size_t(1));
    }

    void carOpensInCarModeWithTexturesAndDamage()
    {
        CGuiTestEnv env;
        // The override points the app at the test game folder before OpenCar, which the car's
        // textures and damage data are found through.
        env.App().SetGameDirectoryOverride(CGuiTestEnv::GameDir());
        CZelkaEditorDoc* doc = env.App().OpenCar(CGuiTestEnv::GameDir() + "/Data/Cars/MainCar7.m3d");
        QVERIFY(doc);
        QCOMPARE(doc->m_CarMode, 1);
        QCOMPARE(doc->m_Textures.GetCount(), 1);
        QVERIFY(doc->m_Damage);
        CTextureImage image;
        QVERIFY(doc->FindTexture("carbody", image));
        QVERIFY(image.rgba && image.width > 0);
        CObjectTreeModel& tree = *env.App().ObjectTree();
        QVERIFY(tree.FindChild(tree.GetRootEntry(), "Zelka Damage File "));
        // Closing the car takes its damage entry along: no entry is left
        // standing for data that is gone.
        env.App().CloseDocument(doc);
        QTest::qWait(50);
        QVERIFY(!tree.FindChild(tree.GetRootEntry(), "Zelka Damage File "));
        QVERIFY(!tree.FindChild(tree.GetRootEntry(),
                                "Zelka File " + (CGuiTestEnv::GameDir() + "/Data/Cars").toStdString()));
    }
};

int main(int argc, char** argv)
{
    // As in the other test program, settings are isolated before QApplication exists.
    CGuiTestEnv::IsolateSettings();
    QApplication app(argc, argv);
    EditorAppTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "CZelkaEditorAppTest.moc"

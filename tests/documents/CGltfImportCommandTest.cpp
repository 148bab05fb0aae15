// File > "Import glTF (*.glb)..." of a track document, as a user runs it:
// the track exported through the menu and edited (an object moved), the
// edited file chosen in the open dialog, the change made as one undoable
// step with its summary in the output window; undo and a save give back the
// original bytes; a file the import refuses changes nothing and says why.
#include "CGlbFile.h"
#include "CGuiTestSupport.h"

#include "CBfp.h"
#include "CCommandIds.h"
#include "CCommandStack.h"
#include "CM3d.h"
#include "CM3dInfo.h"
#include "CMainFrame.h"
#include "CTrackDocCommands.h"
#include "CZelkaEditorApp.h"
#include "CZelkaEditorDoc.h"
#include "ITreeSink.h"
#include "mfc_streambuf.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {
std::string Output(CGuiTestEnv& env) { return env.App().MainFrame()->StreamBuffer()->Text(); }

// Answers the next file dialog with path.
std::function<int(QDialog&)> Choose(const QString& path)
{
    return [path](QDialog& d) {
        auto* f = qobject_cast<QFileDialog*>(&d);
        if (!f)
            return int(QDialog::Rejected);
        f->selectFile(path);
        return int(QDialog::Accepted);
    };
}

void WriteBytes(const QString& path, const std::vector<std::uint8_t>& bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
}
} // namespace

class CGltfImportCommandTest : public QObject {
    Q_OBJECT
private slots:
    void importFromTheFileMenuThenUndo()
    {
        QTemporaryDir root;
        const QString game = MakeGame(root);
        CGuiTestEnv env;
        CZelkaEditorDoc* doc = OpenDemo(env, game);
        QVERIFY(doc);
        CMainFrame& frame = *env.App().MainFrame();
        const QString track = game + "/Data/BigFiles/Tracks/Demo.bfp";
        const QString keep = QString::fromStdString(doc->KeepPath());
        const QByteArray trackBytes = ReadFile(track), keepBytes = ReadFile(keep);
        QVERIFY(!trackBytes.isEmpty() && !keepBytes.isEmpty());

        const QString glb = root.path() + "/Demo.glb";
        env.dialogs = Choose(glb);
        MenuAction(frame, {"File", "Export glTF (*.glb)..."})->trigger();
        const QByteArray exported = ReadFile(glb);
        QVERIFY(!exported.isEmpty());
        CGlbFile g = CGlbFile::Parse(std::vector<std::uint8_t>(exported.begin(), exported.end()));
        const int tree = g.Node("TREE0");
        QVERIFY(tree >= 0);
        g.json["nodes"][tree]["translation"][0] = g.json["nodes"][tree]["translation"][0].get<double>() + 5;
        const QString edited = root.path() + "/edited.glb";
        WriteBytes(edited, g.Pack());

        QAction* action = MenuAction(frame, {"File", "Import glTF (*.glb)..."});
        QVERIFY(action);
        QVERIFY(action->isEnabled());
        const CM3dInfo* block = doc->m_Track->GetModel(6)->m_Blocks.At<CM3dInfo>(1);
        const int x = block->GetX();
        env.dialogs = Choose(edited);
        action->trigger();
        QCOMPARE(block->GetX(), x + 5);
        const QString said = QString::fromStdString(Output(env));
        QVERIFY2(said.contains("Import glTF from " + edited), qPrintable(said));
        QVERIFY2(said.contains("objects moved: TREE0 (Trees/TREE0, block 1)"), qPrintable(said));
        QVERIFY(env.prompts.messages.empty());
        QVERIFY(doc->IsModified());
        QCOMPARE(doc->Commands().UndoText(), std::string("Undo Import glTF"));

        // Undo, and the save writes the files as they were.
        frame.OnCommand(ID_EDIT_UNDO);
        QCOMPARE(block->GetX(), x);
        QVERIFY(!doc->IsModified());
        QVERIFY(CTrackDocCommands::SaveTrackFiles(*doc, game.toStdString(), "Demo"));
        QCOMPARE(ReadFile(track), trackBytes);
        QCOMPARE(ReadFile(keep), keepBytes);
        frame.OnCommand(ID_EDIT_REDO);
        QCOMPARE(block->GetX(), x + 5);

        // A cut file: refused, nothing changes, the user is told why.
        env.prompts.messages.clear(); // the keep file's save said its sizes
        const QString cut = root.path() + "/cut.glb";
        WriteBytes(cut, std::vector<std::uint8_t>(exported.begin(), exported.begin() + exported.size() / 2));
        env.dialogs = Choose(cut);
        action->trigger();
        QCOMPARE(env.prompts.messages.size(), std::size_t(1));
        QVERIFY2(QString::fromStdString(env.prompts.messages[0]).contains("cut.glb: not a readable .glb"),
                 env.prompts.messages[0].c_str());
        QVERIFY(QString::fromStdString(env.prompts.messages[0]).endsWith("nothing changed"));
        QVERIFY2(!QString::fromStdString(env.prompts.messages[0]).contains(".;"), env.prompts.messages[0].c_str());
        QCOMPARE(block->GetX(), x + 5);
        QCOMPARE(doc->Commands().UndoText(), std::string("Undo Import glTF"));

        // A glTF of another track: the editor asks, and No refuses it in
        // the editor's terms (no option of the tool).
        env.prompts.messages.clear();
        CGlbFile other = CGlbFile::Parse(std::vector<std::uint8_t>(exported.begin(), exported.end()));
        other.json["scenes"][0]["extras"]["zelka"]["bigfile"]["digest"] = "fnv1a64:0:1";
        const QString otherPath = root.path() + "/other.glb";
        WriteBytes(otherPath, other.Pack());
        env.dialogs = Choose(otherPath);
        action->trigger();
        QCOMPARE(env.prompts.questions.size(), std::size_t(1));
        QCOMPARE(env.prompts.messages.size(), std::size_t(1));
        const QString refused = QString::fromStdString(env.prompts.messages[0]);
        QVERIFY2(refused.endsWith("its digest differs; nothing changed"), qPrintable(refused));
        QVERIFY2(!refused.contains("--force"), qPrintable(refused));
        QCOMPARE(block->GetX(), x + 5);
    }

    // A glTF given to File > Open is no file of the game: with a track
    // open, its import into that track is offered (Yes imports it, No
    // changes nothing); without one, the user is told where the import is.
    // Its content tells it, whatever its name.
    void aGlbGivenToFileOpenOffersTheImport_data()
    {
        QTest::addColumn<bool>("trackOpen");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("name");
        QTest::newRow("track open, Yes") << true << true << "edited.glb";
        QTest::newRow("track open, No") << true << false << "edited.glb";
        QTest::newRow("no track open") << false << true << "edited.glb";
        QTest::newRow("named as a big file") << true << true << "edited.bfp";
    }
    void aGlbGivenToFileOpenOffersTheImport()
    {
        QFETCH(bool, trackOpen);
        QFETCH(bool, yes);
        QFETCH(QString, name);
        QTemporaryDir root;
        const QString game = MakeGame(root);
        const QString glb = root.path() + "/" + name;
        {
            CGuiTestEnv exporter;
            CZelkaEditorDoc* doc = OpenDemo(exporter, game);
            QVERIFY(doc);
            const QString exported = root.path() + "/exported.glb";
            exporter.dialogs = Choose(exported);
            MenuAction(*exporter.App().MainFrame(), {"File", "Export glTF (*.glb)..."})->trigger();
            const QByteArray bytes = ReadFile(exported);
            QVERIFY(!bytes.isEmpty());
            CGlbFile g = CGlbFile::Parse(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
            const int tree = g.Node("TREE0");
            g.json["nodes"][tree]["translation"][0] = g.json["nodes"][tree]["translation"][0].get<double>() + 5;
            WriteBytes(glb, g.Pack());
        }
        CGuiTestEnv env;
        CZelkaEditorDoc* doc = trackOpen ? OpenDemo(env, game) : nullptr;
        const std::size_t documents = env.App().Documents().size();
        const int x = doc ? doc->m_Track->GetModel(6)->m_Blocks.At<CM3dInfo>(1)->GetX() : 0;
        env.prompts.yes = yes;
        env.dialogs = Choose(glb);
        env.App().MainFrame()->OnCommand(ID_FILE_OPEN);
        QCOMPARE(env.App().Documents().size(), documents);
        QVERIFY(!env.App().RecentFiles().contains(QFileInfo(glb).absoluteFilePath()));
        const std::vector<std::string>& told = trackOpen ? env.prompts.questions : env.prompts.messages;
        QCOMPARE(told.size(), std::size_t(1));
        QVERIFY2(QString::fromStdString(told[0]).contains(name + " is a glTF file"), told[0].c_str());
        QVERIFY2(QString::fromStdString(told[0]).contains("\"Import glTF (*.glb)...\""), told[0].c_str());
        if (!doc)
            return;
        const bool imported = yes;
        QCOMPARE(doc->m_Track->GetModel(6)->m_Blocks.At<CM3dInfo>(1)->GetX(), imported ? x + 5 : x);
        QCOMPARE(doc->IsModified(), imported);
    }

    // A house copied and a tree deleted in Blender: the editor asks about
    // the tree, Yes removes it; the copy is a new block; the models'
    // branches of the object tree show the blocks as they are, after undo
    // and redo too; undo and a save give the bytes back.
    void copiesAndDeletionsThenUndo()
    {
        QTemporaryDir root;
        const QString game = MakeGame(root);
        CGuiTestEnv env;
        CZelkaEditorDoc* doc = OpenDemo(env, game);
        QVERIFY(doc);
        CMainFrame& frame = *env.App().MainFrame();
        const QString track = game + "/Data/BigFiles/Tracks/Demo.bfp";
        const QString keep = QString::fromStdString(doc->KeepPath());
        const QByteArray trackBytes = ReadFile(track), keepBytes = ReadFile(keep);
        const QString glb = root.path() + "/Demo.glb";
        env.dialogs = Choose(glb);
        MenuAction(frame, {"File", "Export glTF (*.glb)..."})->trigger();
        const QByteArray exported = ReadFile(glb);
        CGlbFile g = CGlbFile::Parse(std::vector<std::uint8_t>(exported.begin(), exported.end()));
        nlohmann::json copy = g.json["nodes"][g.Node("HOUSE0")];
        copy["name"] = "HOUSE0.001";
        copy["translation"][0] = copy["translation"][0].get<double>() + 40;
        g.json["nodes"].push_back(copy);
        g.json["nodes"][g.Node("Objects")]["children"].push_back(g.json["nodes"].size() - 1);
        nlohmann::json& trees = g.json["nodes"][g.Node("TREE0") - 1]["children"];
        trees.erase(trees.begin() + 1); // TREE0 of block 2
        const QString edited = root.path() + "/edited.glb";
        WriteBytes(edited, g.Pack());

        CM3d& houses = *doc->m_Track->GetModel(2);
        CM3d& treeModel = *doc->m_Track->GetModel(6);
        env.prompts.yes = true;
        env.dialogs = Choose(edited);
        MenuAction(frame, {"File", "Import glTF (*.glb)..."})->trigger();
        QCOMPARE(env.prompts.questions.size(), std::size_t(1));
        QVERIFY2(QString::fromStdString(env.prompts.questions[0]).contains("Trees/TREE0 (block 2)"),
                 env.prompts.questions[0].c_str());
        QCOMPARE(houses.m_Blocks.GetCount(), 5);
        QCOMPARE(treeModel.m_Blocks.GetCount(), 4);
        const QString said = QString::fromStdString(Output(env));
        QVERIFY2(said.contains("placements added: Objects/HOUSE0 at (310, 396, -1)"), qPrintable(said));
        QVERIFY2(said.contains("placements removed: Trees/TREE0 (block 2)"), qPrintable(said));
        ITreeSink& tree = *doc->Tree();
        auto blocksShown = [&](const CM3d& model) {
            const CM3dInfo* last = model.m_Blocks.At<CM3dInfo>(model.m_Blocks.GetCount() - 1);
            return last->m_TreeEntry != 0 && tree.GetEntryData(last->m_TreeEntry) == last;
        };
        QVERIFY(blocksShown(houses));
        QVERIFY(blocksShown(treeModel));

        frame.OnCommand(ID_EDIT_UNDO);
        QCOMPARE(houses.m_Blocks.GetCount(), 4);
        QCOMPARE(treeModel.m_Blocks.GetCount(), 5);
        QVERIFY(blocksShown(houses));
        QVERIFY(blocksShown(treeModel));
        QVERIFY(CTrackDocCommands::SaveTrackFiles(*doc, game.toStdString(), "Demo"));
        QCOMPARE(ReadFile(track), trackBytes);
        QCOMPARE(ReadFile(keep), keepBytes);
        frame.OnCommand(ID_EDIT_REDO);
        QCOMPARE(houses.m_Blocks.GetCount(), 5);
        QVERIFY(blocksShown(houses));
    }
};

int main(int argc, char** argv)
{
    CGuiTestEnv::IsolateSettings();
    QApplication app(argc, argv);
    CGltfImportCommandTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "CGltfImportCommandTest.moc"

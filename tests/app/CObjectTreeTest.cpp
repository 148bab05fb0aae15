// The object tree's routing, the track document's commands, picking and the
// image document.
#include "CGuiTestSupport.h"

#include "CBfa.h"
#include "CBfaImage.h"
#include "CBfaImageDocument.h"
#include "CBfaImageView.h"
#include "CBfp.h"
#include "CBfpKeep.h"
#include "CCamera.h"
#include "CCommandIds.h"
#include "CM3d.h"
#include "CM3dInfo.h"
#include "CM3dSubObject.h"
#include "CMainFrame.h"
#include "CObjectTree.h"
#include "CObjectTreeModel.h"
#include "CPointEdit.h"
#include "CQtSettings.h"
#include "CTextDecoding.h"
#include "CVertex.h"
#include "CWall.h"
#include "CZelkaEditorApp.h"
#include "CZelkaEditorDoc.h"
#include "mfc_streambuf.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QTreeView>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {
// Command states are refreshed first, so the check shows the document as it is now rather than as
// at the last refresh.
bool Checked(CMainFrame& frame, int id)
{
    frame.UpdateCommandUI();
    return frame.Action(id)->isChecked();
}

// The text the main frame's output stream buffer has collected.
std::string Output(CGuiTestEnv& env) { return env.App().MainFrame()->StreamBuffer()->Text(); }
} // namespace

class TreeAndDocumentTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function, so keep flags and other values stored when a document closes
    // in one test do not reach the next.
    void init() { QSettings(QSettings::UserScope, "RuvedAdoravAdozavud", "ZelkaEditor").clear(); }

    // Tree and output texts: paths are UTF-8, the names inside the game's
    // files 8-bit (Latin-1); each shows as its letters on every system.
    void linesShowUtf8PathsAndLatin1Names_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ascii") << QByteArray("Zelka File C:\\Games\\Demo.bfp")
                               << QString("Zelka File C:\\Games\\Demo.bfp");
        // A valid UTF-8 sequence reads as UTF-8: \xc3\x9c is Ü and \xc3\xab is ë.
        QTest::newRow("utf-8 path") << QByteArray("Zelka File Z:\\Spiele \xc3\x9cn\xc3\xab\\Demo.bfp")
                                    << QString::fromUtf8("Zelka File Z:\\Spiele \u00dcn\u00eb\\Demo.bfp");
        // A lone \xe9 is not valid UTF-8, so it reads as its Latin-1 letter é.
        QTest::newRow("latin-1 name") << QByteArray("H\xe9USE0") << QString::fromUtf8("H\u00e9USE0");
        // A lead byte \xc3 with nothing after it is an incomplete sequence, and it shows as its
        // Latin-1 letter Ã rather than being dropped.
        QTest::newRow("cut utf-8") << QByteArray("x\xc3") << QString::fromUtf8("x\u00c3");
    }
    void linesShowUtf8PathsAndLatin1Names()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        QCOMPARE(CTextDecoding::FromBytes(bytes.toStdString()), shown);
    }

    void keepFlagCommandsToggleAndShowTheirState_data()
    {
        // Each row pairs a command with the key under "Settings" that holds its flag when the
        // document closes; the keys are used as they stand.
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("flag");
        QTest::newRow("cameras") << int(ID_VIEW_CAMERAS) << "showCameras";
        QTest::newRow("racing") << int(ID_VIEW_RACING_LINE) << "showBestLine";
        QTest::newRow("overtaking") << int(ID_VIEW_OVERTAKING_LINE) << "showOvertakingLine";
        QTest::newRow("backmarker") << int(ID_VIEW_BACKMARKER_LINE) << "showPassingLine";
        QTest::newRow("sides") << int(ID_VIEW_TRACK_SIDES_AI) << "showTrack";
        QTest::newRow("pitlane") << int(ID_VIEW_PITLANE) << "showPit";
        QTest::newRow("height map") << int(ID_VIEW_HEIGHT_MAP) << "ShowHeightMap";
        QTest::newRow("walls") << int(ID_VIEW_KEEP_WALLS) << "showWalls";
        QTest::newRow("stalls") << int(ID_VIEW_PIT_STALLS) << "showStalls";
        QTest::newRow("watermark") << int(ID_SHOW_AS_WATERMARK) << "showAsWatermark";
    }
    void keepFlagCommandsToggleAndShowTheirState()
    {
        QFETCH(int, id);
        QFETCH(QString, flag);
        CGuiTestEnv env;
        CZelkaEditorDoc* doc = OpenDemo(env);
        CMainFrame& frame = *env.App().MainFrame();
        CBfpKeep& keep = *doc->m_Keep;
        // Reads twelve flags, including m_ShowAI and m_ShowPodiumCamera, which have no row of
        // their own, so a command that also changed any other flag would fail the count below.
        auto flags = [&keep] {
            return std::vector<bool>{keep.m_ShowCameras,     keep.m_ShowBestLine, keep.m_ShowOvertakingLine,
                                     keep.m_ShowPassingLine, keep.m_ShowTrack,    keep.m_ShowPit,
                                     keep.m_ShowHeightMap,   keep.m_ShowWalls,    keep.m_ShowStalls,
                                     keep.m_ShowAsWatermark, keep.m_ShowAI,       keep.m_ShowPodiumCamera};
        };
        std::vector<bool> before = flags();
        const bool was = Checked(frame, id);
        frame.OnCommand(id);
        QCOMPARE(Checked(frame, id), !was);
        std::vector<bool> after = flags();
        int changed = 0;
        // Exactly one flag may differ after one command.
        for (std::size_t i = 0; i < before.size(); ++i)
            changed += before[i] != after[i];
        QCOMPARE(changed, 1);
        // Closing the document stores the keep flags.
        env.App().CloseDocument(doc);
        // Gives events queued by the close 20 ms to run before the settings are read.
        QTest::qWait(20);
        // The stored value is the new state: 0 if the flag was on before, 1 if it was off; -1
        // means nothing was stored.
        QCOMPARE(env.App().Settings().GetInt("Settings", flag.toStdString(), -1), was ? 0 : 1);
    }

    void modelAndLevelCommands()
    {
        CGuiTestEnv env;
        CZelkaEditorDoc* doc = OpenDemo(env);
        CMainFrame& frame = *env.App().MainFrame();
        // Scenery starts checked on the demo.
        QVERIFY(Checked(frame, ID_VIEW_SCENERY));
        frame.OnCommand(ID_VIEW_SCENERY);
        QVERIFY(!doc->m_Track->GetModel(0)->m_Visible);
        QVERIFY(!doc->m_Track->m_ShowHills);
        QVERIFY(!Checked(frame, ID_VIEW_SCENERY));
        // A model hidden from the tree is picked up by the button.
        doc->m_Track->GetModel(6)->m_Visible = false;
        QVERIFY(!Checked(frame, ID_VIEW_TREES));
        QVERIFY(!doc->m_Track->m_ShowTrees);

        // The level commands set a zero-based level: LEVEL3 then LEVEL1 leaves 0, and
        // DAMAGE_LEVEL4 gives 3. Only the last chosen level stays checked.
        frame.OnCommand(ID_DISTANCE_LEVEL3);
        frame.OnCommand(ID_DISTANCE_LEVEL1);
        QCOMPARE(doc->m_DistanceLevel, 0);
        QVERIFY(Checked(frame, ID_DISTANCE_LEVEL1));
        QVERIFY(!Checked(frame, ID_DISTANCE_LEVEL3));
        frame.OnCommand(ID_DAMAGE_LEVEL4);
        QCOMPARE(doc->m_DamageLevel, 3);

        // After Hide All Subfiles, turning scenery back on shows model 0 again, but its
        // sub-objects stay hidden.
        frame.OnCommand(ID_HIDE_ALL_SUBFILES);
        frame.OnCommand(ID_VIEW_SCENERY);
        QVERIFY(doc->m_Track->GetModel(0)->m_Visible);
        QVERIFY(!doc->m_Track->GetModel(0)->m_SubObjects.At<CM3dSubObject>(0)->m_Visible);
        // Show All Subfiles makes every sub-object of every model visible.
        frame.OnCommand(ID_SHOW_ALL_SUBFILES);
        for (int m = 0; m < doc->m_Track->GetModelCount(); ++m)
            for (int s = 0; s < doc->m_Track->GetModel(m)->m_SubObjects.GetCount(); ++s)
                QVERIFY(doc->m_Track->GetModel(m)->m_SubObjects.At<CM3dSubObject>(s)->m_Visible);
    }

    void editLookPointKeepsWhatWasNotEdited()
    {
        CGuiTestEnv env;
        CZelkaEditorDoc* doc = OpenDemo(env);
        // Values like 0.1 + 0.2 and 1234.5678 have no short exact decimal form, so a field turned
        // into text and read back could change them.
        doc->m_Track->m_LookX = 1234.5678;
        doc->m_Track->m_LookY = 0.1 + 0.2;
        doc->m_Track->m_LookZ = -7.0;
        // The hook is given the point dialog; a dynamic_cast to a reference throws if any other
        // dialog comes. Only field 2, z, is typed in before accepting.
        env.dialogs = [](QDialog& d) {
            auto& edit = dynamic_cast<CPointEdit&>(d);
            edit.Field(2)->setText("12.5");
            edit.accept();
            return d.result();
        };
        env.App().MainFrame()->OnCommand(ID_EDIT_LOOK_POINT);
        QCOMPARE(doc->m_Track->m_LookX, 1234.5678);
        QCOMPARE(doc->m_Track->m_LookY, 0.1 + 0.2);
        QCOMPARE(doc->m_Track->m_LookZ, 12.5);
    }

    void treeRoutesDoubleClickExpansionAndClick()
    {
        CGuiTestEnv env;
        CZelkaEditorDoc* doc = OpenDemo(env);
        CObjectTree& bar = *env.App().MainFrame()->ObjectTree();
        CObjectTreeModel& tree = *bar.Model();
        // The keep file's branches come on its first expansion, once.
        TreeEntry keepEntry = doc->m_Keep->GetTreeEntry();
        // Before its first expansion the keep entry has just one child.
        QCOMPARE(tree.GetChildCount(keepEntry), 1);
        bar.OnItemExpanding(keepEntry);
        const int filled = tree.GetChildCount(keepEntry);
        QVERIFY(filled > 1);
        // A second expansion adds nothing.
        bar.OnItemExpanding(keepEntry);
        QCOMPARE(tree.GetChildCount(keepEntry), filled);
        // The filled children are in the model, so they have a valid index.
        QVERIFY(tree.IndexFromEntry(tree.GetChild(keepEntry, 0)).isValid());

        // A sub-object's points, double-clicked and clicked.
        CM3dSubObject* sub = doc->m_Track->GetModel(1)->m_SubObjects.At<CM3dSubObject>(0);
        // Child 1 of the track's entry is model 1's entry.
        TreeEntry modelEntry = tree.GetChild(doc->m_Track->GetTreeEntry(), 1);
        TreeEntry subEntry = tree.FindChild(modelEntry, "[0] ");
        QVERIFY(subEntry);
        QCOMPARE(tree.GetEntryData(subEntry), static_cast<CDisplayItem*>(sub));
        // Expanding the sub-object fills its branches, among them Points.
        bar.OnItemExpanding(subEntry);
        TreeEntry points = tree.FindChild(subEntry, "Points");
        TreeEntry first = tree.GetChild(points, 0);
        CVertex* vertex = sub->m_Vertices.At<CVertex>(0);
        QCOMPARE(tree.GetEntryData(first), static_cast<CDisplayItem*>(vertex));
        bar.SelectEntry(first);
        // The point dialog is answered through the prompts: x becomes 5, y and z keep their
        // values.
        env.prompts.editAccept = true;
        env.prompts.editX = 5.0;
        env.prompts.editY = vertex->m_Y;
        env.prompts.editZ = vertex->m_Z;
        const double oldX = vertex->m_X;
        const std::string oldText = tree.GetText(first);
        bar.OnDoubleClick();
        // The double click opens exactly one point edit.
        QCOMPARE(env.prompts.pointEdits, 1);
        QCOMPARE(vertex->m_X, 5.0);
        // The edit is a step of the document's history, and the entry
        // shows the new coordinates, after undo and redo as well.
        QVERIFY(doc->IsModified());
        QCOMPARE(doc->Commands().UndoText(), std::string("Undo Edit Point"));
        QCOMPARE(tree.GetText(first), vertex->GetLabel(0));
        QVERIFY(tree.GetText(first) != oldText);
        QVERIFY(doc->Commands().Undo());
        QCOMPARE(vertex->m_X, oldX);
        QCOMPARE(tree.GetText(first), oldText);
        // Undo of the only edit brings the document back to unmodified.
        QVERIFY(!doc->IsModified());
        QVERIFY(doc->Commands().Redo());
        QCOMPARE(tree.GetText(first), vertex->GetLabel(0));
        bar.OnClick();
        QVERIFY(vertex->m_Selected);

        // A click goes to the entry under the mouse, not to the one
        // selected before.
        env.App().MainFrame()->show();
        QTreeView* view = bar.TreeView();
        view->expand(tree.IndexFromEntry(subEntry));
        view->expand(tree.IndexFromEntry(points));
        // The second point is scrolled into view first, so its visual rectangle is valid.
        view->scrollTo(tree.IndexFromEntry(tree.GetChild(points, 1)));
        QRect second = view->visualRect(tree.IndexFromEntry(tree.GetChild(points, 1)));
        QVERIFY(second.isValid());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, second.center());
        // The first point stays selected after the click on the second.
        QVERIFY(vertex->m_Selected);
        QCOMPARE(bar.SelectedEntry(), tree.GetChild(points, 1));
        QVERIFY(sub->m_Vertices.At<CVertex>(1)->m_Selected);
    }

    // A point of a document whose window is behind another, edited from
    // the tree: that document's window comes to the front, so Undo is there
    // for the edit; an edit given up leaves the windows as they were.
    void aTreeEditBringsItsDocumentToTheFront_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("edit confirmed") << true;
        QTest::newRow("edit cancelled") << false;
    }
    void aTreeEditBringsItsDocumentToTheFront()
    {
        QFETCH(bool, accept);
        CGuiTestEnv env;
        CMainFrame& frame = *env.App().MainFrame();
        frame.show();
        CZelkaEditorDoc* doc = OpenDemo(env);
        // Opening the archive puts its window in front of the track's.
        CDocument* front = env.App().OpenDocumentFile(CGuiTestEnv::GameDir() + "/Data/BFAs/Demo.bfa");
        QVERIFY(doc && front);
        QCOMPARE(frame.ActiveDocument(), front);
        frame.UpdateCommandUI();
        // The archive in front has nothing to undo, so Undo starts disabled.
        QVERIFY(!frame.Action(ID_EDIT_UNDO)->isEnabled());

        CObjectTree& bar = *frame.ObjectTree();
        CObjectTreeModel& tree = *bar.Model();
        const TreeEntry keepEntry = doc->m_Keep->GetTreeEntry();
        bar.OnItemExpanding(keepEntry);
        // The keep file's physical branch is the child with the text "[0] "; its third point under
        // Point Data is edited.
        const TreeEntry physical = tree.FindChild(keepEntry, "[0] ");
        const TreeEntry pointEntry = tree.GetChild(tree.FindChild(physical, "Point Data"), 2);
        auto* point = static_cast<CVertex*>(tree.GetEntryData(pointEntry));
        QVERIFY(point);
        const double oldZ = point->m_Z;
        // The prompts answer the point dialog with accept and z raised by 2.
        env.prompts.editAccept = accept;
        env.prompts.editX = point->m_X;
        env.prompts.editY = point->m_Y;
        env.prompts.editZ = oldZ + 2;
        bar.SelectEntry(pointEntry);
        bar.OnDoubleClick();
        // A cancelled edit changes neither which document is active nor the track document.
        if (!accept) {
            QCOMPARE(frame.ActiveDocument(), front);
            QVERIFY(!doc->IsModified());
            return;
        }
        QCOMPARE(frame.ActiveDocument(), static_cast<CDocument*>(doc));
        // The frame title ends with the track's title and an asterisk for a modified document.
        QVERIFY(frame.windowTitle().endsWith(doc->GetTitle() + "*"));
        frame.UpdateCommandUI();
        QVERIFY(frame.Action(ID_EDIT_UNDO)->isEnabled());
        // The Undo text names the edit, with & marking the menu key.
        QCOMPARE(frame.Action(ID_EDIT_UNDO)->text(), QString("&Undo Edit Point"));
        frame.OnCommand(ID_EDIT_UNDO);
        QCOMPARE(point->m_Z, oldZ);
        QVERIFY(!doc->IsModified());
    }

    // Every change of what an entry shows, and its undo and redo, leaves
    // the entry's text as the data is now: points edited from the tree
    // (a model's and the keep file's), a line point moved in the point
    // editor of a view, and a block placed in the block editor.
    void treeTextsFollowEditsUndoAndRedo_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("model point from the tree") << "model point";
        QTest::newRow("physical point from the tree") << "physical point";
        QTest::newRow("racing line point from a view") << "line point";
        QTest::newRow("block from the tree") << "block";
    }
    void treeTextsFollowEditsUndoAndRedo()
    {
        QFETCH(QString, what);
        CGuiTestEnv env;
        CZelkaEditorDoc* doc = OpenDemo(env);
        CObjectTree& bar = *env.App().MainFrame()->ObjectTree();
        CObjectTreeModel& tree = *bar.Model();
        bar.OnItemExpanding(doc->m_Keep->GetTreeEntry());
        const TreeEntry keepEntry = doc->m_Keep->GetTreeEntry();
        // Child 0 of the track's entry is model 0's entry.
        const TreeEntry modelEntry = tree.GetChild(doc->m_Track->GetTreeEntry(), 0);

        // The entries whose texts the change shows, and the change.
        std::vector<TreeEntry> entries;
        // Stays empty except for the line point, which is not edited through the tree; an empty
        // change is filled in below.
        std::function<void()> change;
        env.prompts.editAccept = true;
        if (what == "model point") {
            const TreeEntry subEntry = tree.FindChild(modelEntry, "[0] ");
            bar.OnItemExpanding(subEntry);
            // The second point under Points of model 0's first sub-object, moved 10 in x.
            entries = {tree.GetChild(tree.FindChild(subEntry, "Points"), 1)};
            CVertex* p = static_cast<CVertex*>(tree.GetEntryData(entries[0]));
            env.prompts.editX = p->m_X + 10;
            env.prompts.editY = p->m_Y;
            env.prompts.editZ = p->m_Z;
        } else if (what == "physical point") {
            const TreeEntry physical = tree.FindChild(keepEntry, "[0] ");
            // The third physical point, moved 3 down in y and 1 up in z.
            entries = {tree.GetChild(tree.FindChild(physical, "Point Data"), 2)};
            CVertex* p = static_cast<CVertex*>(tree.GetEntryData(entries[0]));
            env.prompts.editX = p->m_X;
            env.prompts.editY = p->m_Y - 3;
            env.prompts.editZ = p->m_Z + 1;
        } else if (what == "line point") {
            // Child 1 of the keep entry is the AI branch; its "1 Racing Line" child holds the
            // line's points, and point 4 is used.
            const TreeEntry ai = tree.GetChild(keepEntry, 1);
            entries = {tree.GetChild(tree.FindChild(ai, "1 Racing Line"), 4)};
            CVertex* p = static_cast<CVertex*>(tree.GetEntryData(entries[0]));
            // Moves the point as a view's point editor does, 7 in x, with the last argument false,
            // which in the proximity test leaves nearby points where they are.
            change = [doc, p] {
                doc->m_SelectedPoint = p;
                doc->ApplyPointEdit(p->m_X + 7, p->m_Y, p->m_Z, false);
            };
        } else {
            const TreeEntry info = tree.FindChild(modelEntry, "Object Info ");
            CM3dInfo* block = nullptr;
            // Takes the first block under Object Info with at least one placement.
            for (int i = 0; i < tree.GetChildCount(info) && !block; ++i) {
                auto* b = static_cast<CM3dInfo*>(tree.GetEntryData(tree.GetChild(info, i)));
                if (b && b->GetValue(CM3dInfo::kPlacedCount) > 0)
                    block = b;
            }
            QVERIFY(block);
            entries = {block->m_TreeEntry};
            // entries then holds the block's entry at 0, its children at 1 to 4, and its second
            // entry at 5; the checks below read x at 2, y at 3 and the values line at 1 and 5.
            for (int i = 0; i < 4; ++i)
                entries.push_back(tree.GetChild(block->m_TreeEntry, i)); // values, x, y, z
            entries.push_back(block->m_AsTreeEntry);
            // The block is moved 100 in x and 50 down in y.
            env.prompts.editX = block->GetX() + 100;
            env.prompts.editY = block->GetY() - 50;
            env.prompts.editZ = block->GetZ();
        }
        for (TreeEntry e : entries)
            QVERIFY(e);
        // Edits that go through the tree select their entry and double-click it, which the prompts
        // answer.
        if (!change)
            change = [&bar, &entries] {
                bar.SelectEntry(entries[0]);
                bar.OnDoubleClick();
            };
        auto texts = [&] {
            QStringList t;
            for (TreeEntry e : entries)
                t << QString::fromStdString(tree.GetText(e));
            return t;
        };
        const QStringList before = texts();
        change();
        QVERIFY(doc->IsModified());
        const QStringList after = texts();
        // The texts must change, and the failure message shows what they were before.
        QVERIFY2(after != before, qPrintable(before.join(" | ")));
        // The new texts are what the data gives now.
        auto* item = tree.GetEntryData(entries[0]);
        if (what == "model point") {
            QCOMPARE(after[0].toStdString(), static_cast<CVertex*>(item)->GetLabel(1));
        } else if (what == "physical point") {
            QCOMPARE(after[0].toStdString(), CBfpKeep::PhysicalPointText(*static_cast<CVertex*>(item)));
        } else if (what == "line point") {
            QCOMPARE(after[0].toStdString(), CBfpKeep::LinePointText(4, *static_cast<CVertex*>(item), false));
        } else {
            auto* block = static_cast<CM3dInfo*>(item);
            QCOMPARE(after[2], QString("x=%1").arg(block->GetX()));
            QCOMPARE(after[3], QString("y=%1").arg(block->GetY()));
            QVERIFY(after[1].endsWith(QString::fromStdString(block->GetValuesLine())));
            QCOMPARE(after[5].toStdString(), block->GetValuesLine());
        }
        // Undo, redo and undo again must each leave the texts exactly as the data was at that
        // step.
        QVERIFY(doc->Commands().Undo());
        QCOMPARE(texts(), before);
        QVERIFY(doc->Commands().Redo());
        QCOMPARE(texts(), after);
        QVERIFY(doc->Commands().Undo());
        QCOMPARE(texts(), before);
    }

    void contextMenusAndTheirCommands()
    {
        CGuiTestEnv env;
        CPaintCounter* view = nullptr; // owned by the view it counts for
        // Every view the app makes is a plain widget with a paint counter as its child, so paints
        // of the document's view can be counted.
        env.App().SetViewFactory([&view](CDocument*) {
            auto* widget = new QWidget;
            view = new CPaintCounter(widget);
            return widget;
        });
        env.App().MainFrame()->show();
        CZelkaEditorDoc* doc = OpenDemo(env);
        QVERIFY(view);
        // Every switch of the menu redraws the document's views at once.
        auto redraws = [&view](const std::function<void()>& command) {
            // Waiting before counting lets paints already pending finish, so only paints caused by
            // the command are counted.
            QTest::qWait(20);
            const int before = view->Count();
            command();
            QTest::qWait(20);
            return view->Count() > before;
        };
        CObjectTree& bar = *env.App().MainFrame()->ObjectTree();
        CObjectTreeModel& tree = *bar.Model();
        QCOMPARE(bar.ContextMenuIndex(), 1); // nothing with data selected
        bar.OnTreeCommand(ID_SHOW_HIDE);     // does nothing

        bar.SelectEntry(doc->m_Keep->GetTreeEntry());
        // Menu 2 is the keep file's menu.
        QCOMPARE(bar.ContextMenuIndex(), 2);
        QMenu* menu = bar.BuildContextMenu();
        QStringList shown;
        for (QAction* a : menu->actions())
            shown << ShownText(a->text());
        // The keep file's context menu offers these five commands, in this order.
        QCOMPARE(shown, QStringList({"Show/Hide Track Physical Structure", "Show/Hide Road & Car AI",
                                     "Show Track Cameras", "Show PitLane Data", "Show/Hide Track Boundaries"}));
        delete menu;
        const bool pit = doc->m_Keep->m_ShowPit, podium = doc->m_Keep->m_ShowPodiumCamera;
        QVERIFY(redraws([&bar] { bar.OnTreeCommand(ID_TREE_SHOW_PITLANE); }));
        QCOMPARE(doc->m_Keep->m_ShowPodiumCamera, !podium);
        QCOMPARE(doc->m_Keep->m_ShowPit, pit);
        const bool heights = doc->m_Keep->m_ShowHeightMap;
        // The physical-structure command toggles the height map flag.
        bar.OnTreeCommand(ID_TREE_SHOW_PHYSICAL);
        QCOMPARE(doc->m_Keep->m_ShowHeightMap, !heights);

        // Lines and wall items of the keep file.
        bar.OnItemExpanding(doc->m_Keep->GetTreeEntry());
        TreeEntry ai = tree.FindChild(doc->m_Keep->GetTreeEntry(), "[");
        ai = tree.GetChild(doc->m_Keep->GetTreeEntry(), 1);
        TreeEntry line = tree.GetChild(ai, 0);
        CWall* wall = doc->m_Keep->GetLine(0);
        QCOMPARE(tree.GetEntryData(line), static_cast<CDisplayItem*>(wall));
        bar.SelectEntry(line);
        // Show/Hide on the line hides it and redraws the views.
        QVERIFY(redraws([&bar] { bar.OnTreeCommand(ID_SHOW_HIDE); }));
        QVERIFY(!wall->m_Visible);

        // Child 4 of the keep entry is the boundary branch, whose wall items give menu 3.
        TreeEntry boundary = tree.GetChild(doc->m_Keep->GetTreeEntry(), 4);
        TreeEntry items = tree.FindChild(boundary, "1 WallItemsSize");
        QVERIFY(items);
        bar.SelectEntry(tree.GetChild(items, 0));
        QCOMPARE(bar.ContextMenuIndex(), 3);
        bar.OnTreeCommand(ID_WALL_ITEM_ADD);
        bar.OnTreeCommand(ID_WALL_ITEM_REMOVE);
        // Adding and removing a wall item only show their messages, in the order given.
        QCOMPARE(env.prompts.messages, std::vector<std::string>({"On Add Wall Item", "On Remove Wall Item"}));

        // Show/Hide of a model sub-object.
        TreeEntry subEntry = tree.FindChild(tree.GetChild(doc->m_Track->GetTreeEntry(), 0), "[0] ");
        bar.SelectEntry(subEntry);
        bar.OnTreeCommand(ID_SHOW_HIDE);
        QVERIFY(!doc->m_Track->GetModel(0)->m_SubObjects.At<CM3dSubObject>(0)->m_Visible);
    }

    void pickingTestsGroupsInOrder()
    {
        CGuiTestEnv env;
        CZelkaEditorDoc* doc = OpenDemo(env);
        CBfpKeep& keep = *doc->m_Keep;
        // The height map is turned on so the physical points are among the picks.
        keep.m_ShowHeightMap = true;
        // A 400x300 camera at the document's view distance.
        CCamera camera;
        camera.SetViewport(400, 300);
        camera.SetDistance(doc->m_ViewDistance);
        CVertex* physical = keep.m_Points.At<CVertex>(3);
        double wx = 0, wy = 0;
        QVERIFY(camera.Project(physical->m_X, physical->m_Y, physical->m_Z, wx, wy));
        // Projected y counts from the bottom of the viewport and mouse y from the top, so it is
        // flipped against the height of 300.
        const int mx = static_cast<int>(wx), my = 300 - static_cast<int>(wy);
        doc->PickPoint(camera, mx, my);
        QCOMPARE(doc->m_SelectedPoint, physical);
        // A pick reports in the output its distances to the nearest wall and graphical point.
        QVERIFY(Output(env).find("Dist Wall:") != std::string::npos);
        QVERIFY(Output(env).find("Dist Graphical:") != std::string::npos);

        // A boundary point at the same place loses the tie to the physical point.
        CVertex* boundary = keep.m_Walls.At<CWall>(0)->m_Points.At<CVertex>(0);
        boundary->m_X = physical->m_X;
        boundary->m_Y = physical->m_Y;
        boundary->m_Z = physical->m_Z;
        doc->PickPoint(camera, mx, my);
        QCOMPARE(doc->m_SelectedPoint, physical);
        // With the height map off the physical points are not tried, so the boundary point at the
        // same place wins.
        keep.m_ShowHeightMap = false;
        doc->PickPoint(camera, mx, my);
        QCOMPARE(doc->m_SelectedPoint, boundary);

        // With every keep group off, a model vertex is found, with its block's offset.
        keep.m_ShowWalls = false;
        keep.m_ShowAI = false;
        // A pick at the corner (0,0) still finds a model vertex, but that vertex does not get its
        // selected flag.
        doc->PickPoint(camera, 0, 0);
        QVERIFY(doc->m_SelectedPoint);
        QVERIFY(!doc->m_SelectedPoint->m_Selected);
        // No candidate at all leaves the selection empty.
        for (int m = 0; m < doc->m_Track->GetModelCount(); ++m)
            doc->m_Track->GetModel(m)->m_Visible = false;
        doc->PickPoint(camera, 0, 0);
        QVERIFY(!doc->m_SelectedPoint);
    }

    void pointEditMovesNearbyPointsOnlyWithProximityEditing()
    {
        CGuiTestEnv env;
        CZelkaEditorDoc* doc = OpenDemo(env);
        CBfpKeep& keep = *doc->m_Keep;
        CVertex* a = keep.m_Points.At<CVertex>(0);
        CVertex* b = keep.m_Points.At<CVertex>(1);
        // b is put 0.5 from a in x, the same in y and z.
        b->m_X = a->m_X + 0.5;
        b->m_Y = a->m_Y;
        b->m_Z = a->m_Z;
        const double bx = b->m_X;
        doc->m_SelectedPoint = a;
        // Without proximity editing, moving a by 10 leaves b where it was.
        doc->ApplyPointEdit(a->m_X + 10, a->m_Y, a->m_Z, false);
        QCOMPARE(b->m_X, bx);
        doc->m_SelectedPoint = b;
        const double target = a->m_X;
        // With proximity editing, b is moved to a's new x and z raised by 3, and the output
        // reports a proximity edit.
        doc->ApplyPointEdit(target, b->m_Y, b->m_Z + 3, true);
        QCOMPARE(b->m_X, target);
        QVERIFY(Output(env).find("Proximity Edit->") != std::string::npos);
    }

    void unknownSurfaceTypesAreReportedOncePerDocument()
    {
        CGuiTestEnv env;
        CZelkaEditorDoc* doc = OpenDemo(env);
        // Type 7 twice and type 9 once must give one message per type.
        doc->ReportUnknownSurfaceType(7);
        doc->ReportUnknownSurfaceType(7);
        doc->ReportUnknownSurfaceType(9);
        // Lets the queued messages be shown before they are checked.
        QTest::qWait(20);
        QCOMPARE(env.prompts.messages, std::vector<std::string>({"Unknown type 7", "Unknown type 9"}));
        const std::string out = Output(env);
        QCOMPARE(std::count(out.begin(), out.end(), '\n') > 0, true);
        // Output lines end with \r\n; the second search starts after the first match, so finding
        // nothing means type 7 is written only once.
        QVERIFY(out.find("Unknown type 7\r\n") != std::string::npos);
        QVERIFY(out.find("Unknown type 7\r\n", out.find("Unknown type 7\r\n") + 1) == std::string::npos);
    }

    void imageViewPlacesImagesSideBySide()
    {
        CGuiTestEnv env;
        auto* doc = dynamic_cast<CBfaImageDocument*>(
            env.App().OpenDocumentFile(CGuiTestEnv::GameDir() + "/Data/BFAs/Demo.bfa"));
        QVERIFY(doc);
        CBfa& archive = doc->Archive();
        QVERIFY(archive.GetImageCount() >= 2);
        int width = 0;
        // Each image takes its width plus a 5-pixel gap, e.g. widths 64 and 32 give 64 + 5 + 32 +
        // 5 = 106, and image 1 starts at 64 + 5 = 69.
        for (int i = 0; i < archive.GetImageCount(); ++i)
            width += archive.GetImage(i)->GetWidth() + 5;
        QCOMPARE(CBfaImageView::ScrollWidth(archive), width);
        QCOMPARE(CBfaImageView::ImageX(archive, 1), archive.GetImage(0)->GetWidth() + 5);
        // The demo archive's scroll height is 512.
        QCOMPARE(CBfaImageView::ScrollHeight(archive), 512);
        // The first stored row is the bottom row on screen, in its palette colour.
        CBfaImage* image = archive.GetImage(0);
        QImage picture = CBfaImageView::ImageOf(archive, 0);
        // The palette index of the first stored pixel; its colour must appear at x 0 on the
        // image's last screen row.
        const int index = image->PixelData()[0];
        QCOMPARE(picture.pixel(0, image->GetHeight() - 1),
                 qRgb(image->m_Palette[index].red, image->m_Palette[index].green, image->m_Palette[index].blue));
        CObjectTreeModel& tree = *env.App().ObjectTree();
        TreeEntry e = archive.GetTreeEntry();
        // The archive's tree entry has one child per image.
        QCOMPARE(tree.GetChildCount(e), archive.GetImageCount());
    }

    void imageViewScrollsToTheFootOfATallImage()
    {
        // The first image made 700 pixels high: blue, with a red bottom row.
        QTemporaryDir dir;
        const QString path = dir.filePath("Tall.bfa");
        {
            CBfa archive;
            QVERIFY(archive.Load((CGuiTestEnv::GameDir() + "/Data/BFAs/Demo.bfa").toStdString()));
            CBfaImage* image = archive.GetImage(0);
            image->m_Width = 24;
            image->m_Height = 700;
            // Every pixel is set to palette index 1, then the first 24, the first stored row, to
            // index 2; the first three palette fields are red, green and blue.
            image->Pixels().assign(24 * 700, 1);
            std::fill(image->Pixels().begin(), image->Pixels().begin() + 24, 2);
            image->m_Palette[1] = {0, 0, 255, 0, 1};
            image->m_Palette[2] = {255, 0, 0, 0, 1};
            QVERIFY(archive.Save(path.toStdString()));
        }
        CGuiTestEnv env;
        // The frame is made big enough to show the view, but the viewport stays lower than the
        // 700-pixel image.
        env.App().MainFrame()->resize(1000, 800);
        env.App().MainFrame()->show();
        auto* doc = dynamic_cast<CBfaImageDocument*>(env.App().OpenDocumentFile(path));
        QVERIFY(doc);
        auto* view = qobject_cast<CBfaImageView*>(doc->GetViews().first());
        QVERIFY(QTest::qWaitForWindowExposed(view));
        QCOMPARE(CBfaImageView::ScrollHeight(doc->Archive()), 700);
        QVERIFY(view->viewport()->height() < 700);
        QScrollBar* bar = view->verticalScrollBar();
        // The scroll range covers the image's whole height: 700 less the viewport height.
        QCOMPARE(bar->maximum(), 700 - view->viewport()->height());
        bar->setValue(bar->maximum());
        const QImage shown = view->viewport()->grab().toImage();
        // Scrolled to the end, the viewport's last row is the red row and the row above it is
        // blue.
        QCOMPARE(QColor(shown.pixel(10, shown.height() - 1)), QColor(255, 0, 0));
        QCOMPARE(QColor(shown.pixel(10, shown.height() - 2)), QColor(0, 0, 255));
    }

    void failedSaveKeepsTheDocumentModified()
    {
        CGuiTestEnv env;
        auto* doc = env.App().OpenDocumentFile(CGuiTestEnv::GameDir() + "/Data/BFAs/Demo.bfa");
        QVERIFY(doc);
        // Marked modified so the test can see that the failed save leaves the flag set.
        doc->SetModifiedFlag(true);
        // Saving into a folder that does not exist must fail and report it in exactly one message.
        QVERIFY(!env.App().SaveDocument(doc, "/no/such/folder/Demo.bfa"));
        QVERIFY(doc->IsModified());
        QCOMPARE(env.prompts.messages.size(), std::size_t(1));
        // rfind with position 0 tests that the message starts with this text; the rest of the
        // message is not checked.
        QVERIFY(env.prompts.messages[0].rfind("Failed to Open BFA file\ncannot write /no/such/folder/Demo.bfa: ", 0) ==
                0);
        QTemporaryDir dir;
        // A save that succeeds clears the modified flag.
        QVERIFY(env.App().SaveDocument(doc, dir.path() + "/Copy.bfa"));
        QVERIFY(!doc->IsModified());
        QFile a(CGuiTestEnv::GameDir() + "/Data/BFAs/Demo.bfa"), b(dir.path() + "/Copy.bfa");
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        // The unchanged archive is written back byte for byte the same as the file it was read
        // from.
        QCOMPARE(a.readAll(), b.readAll());
    }
};

int main(int argc, char** argv)
{
    // Settings are isolated before the application object exists.
    CGuiTestEnv::IsolateSettings();
    QApplication app(argc, argv);
    TreeAndDocumentTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "CObjectTreeTest.moc"

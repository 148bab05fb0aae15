// Random sessions of a person working in the editor, on a small synthetic
// track, with the 3D view on a real OpenGL context (runs under X; skipped
// elsewhere). Every step goes through the widgets and actions a person
// uses: menu and toolbar actions, keys, clicks in the object tree and in
// the views; every dialog is answered by clicking and typing into its
// widgets while it runs modally.
//
// After every step the session checks that
// - the track's window titles (and the main window's, while the track is
//   in front) carry the "*" whenever the track's data differ from its files
//   on disk, and not at the history's save point while they equal them; a
//   step that changes nothing never sets it (a "*" over bytes equal to the
//   files stays when an edit changed what the files have no place for, the
//   height of an AI line or boundary point, or put the bytes back by hand);
// - every change of the data is a step of the document's history, and
//   undoing and redoing give the data they had at that point;
// - each step did what its clicks asked for and nothing else (only the
//   edited point moved, a plan press that found no point of its tool moved
//   nothing, a reopened track asked first when it was modified, ...);
// - every entry right under the object tree's root belongs to an open
//   document (or is a keep file opened alone), and every entry's object is
//   part of that document's data.
// At the end everything is undone and the track saved: its files hold the
// bytes the track was opened with. One session saves and reopens at will;
// the other never saves, so that its history reaches back to the original
// files.
//
// ZELKA_PROPERTY_SEED and ZELKA_PROPERTY_STEPS choose the run (defaults
// below). A failing run prints its seed and its steps; running it again
// with that seed replays it. ZELKA_PROPERTY_LOG prints the steps of a run
// that passes too.
#include "CGuiTestSupport.h"

#include "CAutosave.h"
#include "CBfa.h"
#include "CBfaImageDocument.h"
#include "CBfp.h"
#include "CBfpKeep.h"
#include "CCamera.h"
#include "CChildFrame.h"
#include "CCommandIds.h"
#include "CEditorPrompts.h"
#include "CDam.h"
#include "CFromTo.h"
#include "CM3d.h"
#include "CM3dInfo.h"
#include "CM3dInfoEditor.h"
#include "CM3dSubObject.h"
#include "CMainFrame.h"
#include "CNumberText.h"
#include "CObjectTree.h"
#include "CObjectTreeModel.h"
#include "CPointEdit.h"
#include "CPointEditorSpecial.h"
#include "CPolygon.h"
#include "CQtPrompts.h"
#include "CRecoveryFolder.h"
#include "CSynthGame.h"
#include "CTool.h"
#include "CTrackDocCommands.h"
#include "CTrackSelector.h"
#include "CVertex.h"
#include "CWall.h"
#include "CWallItem.h"
#include "CZelkaEditor2DView.h"
#include "CZelkaEditorApp.h"
#include "CZelkaEditorDoc.h"
#include "CZelkaEditorView.h"
#include "CFileBackups.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {
// Used when ZELKA_PROPERTY_SEED is unset or does not parse as an unsigned number. Every random
// choice of a session comes from this one seed, so the same seed and step count replay the same
// clicks.
constexpr std::uint32_t kDefaultSeed = 20240612;
// Steps of each session.
constexpr int kDefaultSteps = 160;
// The name the synthetic game's track is written under. The Track Selector must list exactly this
// text, and the save question must name its file.
const char* const kTrack = "Demo";

// Copies a serialized buffer into a QByteArray, so the document's bytes compare directly with the
// bytes read from its files. An empty vector gives an empty array.
QByteArray ToBytes(const std::vector<std::uint8_t>& v)
{
    return QByteArray(reinterpret_cast<const char*>(v.data()), static_cast<qsizetype>(v.size()));
}

// The track's two files, as the document would write them or as they are on
// disk.
struct TrackBytes {
    // Both files must match for two TrackBytes to be equal; a change to either one counts as a
    // difference.
    QByteArray track, keep;
    bool operator==(const TrackBytes& o) const { return track == o.track && keep == o.keep; }
    bool operator!=(const TrackBytes& o) const { return !(*this == o); }
};

// Each decision of a session draws from one engine, seeded once. A run therefore repeats as long
// as the same draws happen in the same order, which is why the steps make some draws even when
// their result ends up unused.
class CRandom {
public:
    explicit CRandom(std::uint32_t seed) : m_Engine(seed) {}
    // lo..hi, both included.
    int Int(int lo, int hi)
    {
        // An empty or one-value range returns lo without drawing. For example, Index(1) gives 0
        // and leaves the engine's sequence untouched; callers check that a list is not empty
        // before they index it.
        if (hi <= lo)
            return lo;
        // Maps one 32-bit draw into the range by remainder. Example: Int(2, 40) takes the draw
        // modulo 39, giving 0..38, then adds 2, so the result is 2..40.
        return lo + static_cast<int>(m_Engine() % static_cast<std::uint32_t>(hi - lo + 1));
    }
    // Chance(30) is true for the 30 values 0..29 out of the 100 that Int(0, 99) can return.
    bool Chance(int percent) { return Int(0, 99) < percent; }
    // A position in a list of count.
    int Index(std::size_t count) { return Int(0, static_cast<int>(count) - 1); }
    // A point inside the widget, off its top left corner (QTest's mouse
    // functions take (0, 0) for the widget's centre).
    QPoint In(const QWidget* w) { return QPoint(Int(1, w->width() - 2), Int(1, w->height() - 2)); }

private:
    std::mt19937 m_Engine;
};

// The editor's own message boxes and editors, with the error messages
// noted.
class CRecordingPrompts : public CQtPrompts {
public:
    // Records the text and still shows the editor's own box through the base class. CheckStep
    // fails the step on the first recorded error.
    void Error(const std::string& text) override
    {
        errors.push_back(text);
        CQtPrompts::Error(text);
    }
    // Cleared at the start of every step, so a failure names an error shown during that step only.
    std::vector<std::string> errors;
};

struct XYZ {
    double x = 0, y = 0, z = 0;
    // Exact comparison, with no tolerance: the checks require the very values that were typed or
    // dragged to.
    bool operator==(const XYZ& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const XYZ& o) const { return !(*this == o); }
};
// Where each point of a document is: sorted by the point's address.
class CPoints {
public:
    // Stores each point's address together with a copy of its coordinates at that moment. A later
    // snapshot can then be compared with this one even after the points have moved. Entries for
    // which At<CVertex> gives null are skipped.
    void Add(const CVector& points)
    {
        for (int i = 0; i < points.GetCount(); ++i)
            if (const CVertex* p = points.At<CVertex>(i))
                m_All.push_back({p, XYZ{p->m_X, p->m_Y, p->m_Z}});
    }
    // Adds the points of every line in the list, in list order. An entry that is not a CWall is
    // skipped.
    void AddLines(const CVector& lines)
    {
        for (int i = 0; i < lines.GetCount(); ++i)
            if (const CWall* line = lines.At<CWall>(i))
                Add(line->m_Points);
    }
    // Find uses a binary search and Changed uses a merge walk, so both need this order. operator==
    // also relies on it: two snapshots of the same points compare equal only if they are sorted
    // the same way.
    void Sort()
    {
        std::sort(m_All.begin(), m_All.end(), [](const Entry& a, const Entry& b) { return a.first < b.first; });
    }
    // Null when the point is not part of the data.
    const XYZ* Find(const CVertex* p) const
    {
        // Searches by address only. A point with the same address but other coordinates is still
        // found, and its stored coordinates are returned.
        auto it = std::lower_bound(m_All.begin(), m_All.end(), p,
                                   [](const Entry& e, const CVertex* key) { return e.first < key; });
        return it != m_All.end() && it->first == p ? &it->second : nullptr;
    }
    // Equal only when the same point objects are present with identical coordinates. An added,
    // removed or moved point makes two snapshots differ.
    bool operator==(const CPoints& o) const { return m_All == o.m_All; }
    bool operator!=(const CPoints& o) const { return !(*this == o); }

    // The points whose coordinates differ, and those that came or went.
    static std::set<const CVertex*> Changed(const CPoints& before, const CPoints& after)
    {
        // Walks both sorted lists side by side, as a merge does. Example, with addresses A<B<C:
        // before has A and B at (1,1,1); after has B at (1,1,2) and C. A is only in before, B's z
        // differs, and C is only in after, so the result is {A, B, C}.
        std::set<const CVertex*> changed;
        auto a = before.m_All.begin(), b = after.m_All.begin();
        while (a != before.m_All.end() || b != after.m_All.end()) {
            // An entry is taken from before alone when after is exhausted or when before's address
            // is smaller. Such a point has gone from the data.
            if (b == after.m_All.end() || (a != before.m_All.end() && a->first < b->first)) {
                changed.insert((a++)->first);
            } else if (a == before.m_All.end() || b->first < a->first) {
                changed.insert((b++)->first);
            } else {
                // Both lists hold the same address, so the point only counts as changed if its
                // coordinates differ.
                if (a->second != b->second)
                    changed.insert(a->first);
                ++a;
                ++b;
            }
        }
        return changed;
    }

private:
    using Entry = std::pair<const CVertex*, XYZ>;
    std::vector<Entry> m_All;
};

// Every point of the document's data, keep file and models.
CPoints AllPoints(const CZelkaEditorDoc& doc)
{
    // Covers the keep file's loose points and the points of its three line lists, plus the
    // sub-object vertices of both model files. Triangles, AI items and blocks hold no points of
    // their own here.
    CPoints points;
    if (const CBfpKeep* keep = doc.m_Keep.get()) {
        points.Add(keep->m_Points);
        points.AddLines(keep->m_Lines);
        points.AddLines(keep->m_Walls);
        points.AddLines(keep->m_StallLines);
    }
    // The track and the free file are both walked; a document without one of them just skips it.
    for (const CBfp* bfp : {doc.m_Track.get(), doc.m_Free.get()}) {
        if (!bfp)
            continue;
        for (int m = 0; m < bfp->GetModelCount(); ++m) {
            const CM3d* model = bfp->GetModel(m);
            for (int s = 0; s < model->m_SubObjects.GetCount(); ++s)
                points.Add(model->m_SubObjects.At<CM3dSubObject>(s)->m_Vertices);
        }
    }
    // Must be sorted before Find, Changed or a comparison is used.
    points.Sort();
    return points;
}

// Objects of a document's data; sorted by address once complete.
using Live = std::vector<const CDisplayItem*>;

// Casts every entry to a display item without filtering, so each entry of the list ends up in the
// result.
void AddLive(Live& live, const CVector& list)
{
    for (int i = 0; i < list.GetCount(); ++i)
        live.push_back(static_cast<const CDisplayItem*>(list.At<CDisplayItem>(i)));
}

// Collects the file itself, each model, its blocks, its sub-objects and their vertices and
// polygons: every object a tree entry under a model file may stand for.
void AddLive(Live& live, const CBfp* bfp)
{
    if (!bfp)
        return;
    live.push_back(bfp);
    for (int m = 0; m < bfp->GetModelCount(); ++m) {
        const CM3d* model = bfp->GetModel(m);
        live.push_back(model);
        AddLive(live, model->m_Blocks);
        for (int s = 0; s < model->m_SubObjects.GetCount(); ++s) {
            const CM3dSubObject* sub = model->m_SubObjects.At<CM3dSubObject>(s);
            live.push_back(sub);
            AddLive(live, sub->m_Vertices);
            AddLive(live, sub->m_Polygons);
        }
    }
}

// Collects the keep file itself, its loose lists, each line of the three line lists, and those
// lines' points.
void AddLive(Live& live, const CBfpKeep* keep)
{
    if (!keep)
        return;
    live.push_back(keep);
    AddLive(live, keep->m_Points);
    AddLive(live, keep->m_Triangles);
    AddLive(live, keep->m_AIItems);
    AddLive(live, keep->m_WallItems);
    for (const CVector* lines : {&keep->m_Lines, &keep->m_Walls, &keep->m_StallLines}) {
        AddLive(live, *lines);
        for (int i = 0; i < lines->GetCount(); ++i)
            AddLive(live, lines->At<CWall>(i)->m_Points);
    }
}

// The objects of a document's data that a tree entry may stand for.
Live LiveObjects(CDocument* doc)
{
    // Sorted by address at the end, so CheckTree can look each tree entry's object up with a
    // binary search. A document of any other type gives an empty list, so any entry with an object
    // under it fails the check.
    Live live;
    if (auto* track = dynamic_cast<CZelkaEditorDoc*>(doc)) {
        AddLive(live, track->m_Track.get());
        AddLive(live, track->m_Free.get());
        AddLive(live, track->m_Keep.get());
        // The damage object is added on its own, without any children.
        if (track->m_Damage)
            live.push_back(track->m_Damage);
    } else if (auto* images = dynamic_cast<CBfaImageDocument*>(doc)) {
        // For a texture archive document, the archive and its images are the only objects its
        // entries may stand for.
        live.push_back(&images->Archive());
        AddLive(live, images->Archive().m_Images);
    }
    std::sort(live.begin(), live.end());
    return live;
}

QString Text(const std::string& s) { return QString::fromStdString(s); }

// Any button other than Save or Discard is named "Cancel" in the log.
QString ButtonName(QMessageBox::StandardButton b)
{
    return b == QMessageBox::Save ? "Save" : b == QMessageBox::Discard ? "Discard" : "Cancel";
}

// A number as a person types it: plain, with a full stop.
QString Typed(double v) { return QString::number(v, 'f', 2); }

// What the next dialogs are answered with; each step sets it before it
// triggers its command.
struct Plan {
    // Track Selector
    bool selectorOk = true;
    // When set, the test expects this click to leave the selector open. If the click closes it
    // instead, that is recorded as a problem.
    bool selectorOkFirst = false; // OK clicked before a track is chosen
    // Clicked only if the box is enabled; the first Open of a session always sets this.
    bool selectorTextures = false;
    // "Save changes to ...?"
    QMessageBox::StandardButton saveAnswer = QMessageBox::Cancel;
    // Point editors and the block editor: coordinate i changed by delta[i]
    // (0 leaves the field as it is).
    std::array<double, 3> delta{0, 0, 0};
    // The index of the field (0 to 2) that first gets a bad text and an OK. The editor is expected
    // to stay open, and the field is then put back to what it showed.
    int badField = -1; // typed as "1.2.3" and OK'd first
    // The button is clicked before OK or Cancel. It must not close the dialog.
    bool makeViewCenter = false;
    // When false, the dialog is closed with Cancel and the point must not move.
    bool editorOk = true;
    // From/To Selection
    QString from, to; // empty: the field is left as it is
    // Types "3x" into From and clicks OK. The dialog must stay open; From then gets its old text
    // back before the planned values are typed.
    bool fromToBadFirst = false;
    // Chooses between OK and Cancel for the From/To Selection.
    bool fromToOk = true;
    // File dialog: the path pasted into its name field, and Open or Cancel.
    QString file;
    // When false, nothing is pasted and the dialog is closed with Cancel.
    bool fileOk = true;
};

// Sets the text of an edit field as a person does: click into it, select
// all, type.
void TypeText(QLineEdit* edit, const QString& text)
{
    // Clicks into the field, selects all with Ctrl+A and deletes, so the typed text replaces
    // whatever was there, wherever the cursor had been.
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(edit->width() / 2, edit->height() / 2));
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// A missing button is not clicked at all. The caller then finds the dialog still open and reports
// that.
void Click(QAbstractButton* button)
{
    if (button)
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
}

// Strips the '&' that marks a shortcut letter, so "&OK" matches "OK". Returns the first match
// among all child push buttons, or null when there is none.
QPushButton* ButtonNamed(QDialog& d, const QString& text)
{
    for (QPushButton* b : d.findChildren<QPushButton*>())
        if (b->text().remove('&') == text)
            return b;
    return nullptr;
}

// Uses the dialog's first button box. Null when the dialog has no box or the box has no button of
// that kind.
QAbstractButton* BoxButton(QDialog& d, QDialogButtonBox::StandardButton which)
{
    auto* box = d.findChild<QDialogButtonBox*>();
    return box ? box->button(which) : nullptr;
}

// Message boxes a session may see besides the close question.
bool ExpectedMessage(const QString& text)
{
    // The text must match one of the alternatives in full, since the pattern is anchored at both
    // ends. Only the numbers in the first and last alternatives may vary.
    static const QRegularExpression patterns(
        "^(Unk2=-?\\d+ Size=-?\\d+|Sorry not supported yet!|Please enter an integer\\.|Please enter a number\\.|"
        "Current I Do not know how to show you data on this type|Unknown type \\d+)$");
    return patterns.match(text).hasMatch();
}

struct ToolKind {
    int id;
    const char* name;
};
// Six tools, picked with Int(0, 5). ID_2D_TOOL_2 is not among them; DoPlanDrag presses it on its
// own and expects a message.
const ToolKind kTools[] = {{ID_2D_TOOL_0, "physical points"},   {ID_2D_TOOL_1, "road edges"},
                           {ID_2D_TOOL_3, "racing line"},       {ID_2D_TOOL_4, "overtaking line"},
                           {ID_2D_TOOL_5, "back markers line"}, {ID_2D_TOOL_6, "boundary"}};

// The points the tool chooses from at a press, in the order it tests them.
std::vector<const CVertex*> ToolCandidates(const CZelkaEditorDoc& doc, int id)
{
    // Returns an empty list when there is no keep file or when the show flag of the tool's kind is
    // off. In that case the test expects a press to pick nothing.
    std::vector<const CVertex*> list;
    const CBfpKeep* keep = doc.m_Keep.get();
    if (!keep)
        return list;
    // Adds every point of the AI line at that position, provided At gives a line there.
    auto line = [&](int position) {
        if (const CWall* w = keep->m_Lines.At<CWall>(position))
            for (int i = 0; i < w->m_Points.GetCount(); ++i)
                list.push_back(w->m_Points.At<CVertex>(i));
    };
    switch (id) {
    // Physical points can only be picked while the height map is shown.
    case ID_2D_TOOL_0:
        if (keep->m_ShowHeightMap)
            for (int i = 0; i < keep->m_Points.GetCount(); ++i)
                list.push_back(keep->m_Points.At<CVertex>(i));
        break;
    // Only the first entry of the wall list counts as the boundary.
    case ID_2D_TOOL_6:
        if (keep->m_ShowWalls)
            if (const CWall* w = keep->m_Walls.At<CWall>(0))
                for (int i = 0; i < w->m_Points.GetCount(); ++i)
                    list.push_back(w->m_Points.At<CVertex>(i));
        break;
    default:
        // All four AI line tools need the AI lines on show.
        if (!keep->m_ShowAI)
            break;
        if (id == ID_2D_TOOL_1) {
            line(0);
            line(4);
        } else {
            line(id == ID_2D_TOOL_3 ? 1 : id == ID_2D_TOOL_4 ? 2 : 3);
        }
        break;
    }
    return list;
}

// Measures distance in the X/Y plane only, ignoring height. The comparison is strict, so of two
// points at equal distance the first in the list wins. An empty list gives null.
const CVertex* Nearest(const std::vector<const CVertex*>& list, double px, double py)
{
    const CVertex* best = nullptr;
    double bestDistance = 1000000000.0;
    for (const CVertex* p : list) {
        const double d = std::sqrt((p->m_X - px) * (p->m_X - px) + (p->m_Y - py) * (p->m_Y - py));
        if (d < bestDistance) {
            bestDistance = d;
            best = p;
        }
    }
    return best;
}

// Decides which weight a step has in Step and how CheckStep treats it. Only UndoRedo gets
// different history bookkeeping; Open also tags the opening steps of Start and Finish.
enum class Kind {
    Open,
    Save,
    TreeEdit,
    Pick3D,
    PlanDrag,
    PlanDoubleClick,
    AISections,
    UndoRedo,
    NewWindow,
    CloseWindow,
    ViewCommand,
    OpenKeep,
    Autosave
};

// One session: the editor, the game it works on, the dialog answers, the
// steps done and the history as the session saw it.
class CSession {
public:
    // oneHistory: the track is never saved and the question before closing
    // it is always answered Cancel, so that its history goes back to the
    // original files.
    CSession(std::uint32_t seed, int steps, bool oneHistory);
    ~CSession();

    // To be called in this order: Start, then Step(1) to Step(steps), then Finish. Each returns
    // false at the first failure, with the reason kept in m_Failure.
    bool Start();
    bool Step(int index);
    bool Finish();

    const QString& Failure() const { return m_Failure; }
    void PrintReplay() const;
    void PrintSteps() const;

private:
    // --- the editor
    CMainFrame& Frame() { return *m_Env.App().MainFrame(); }
    CObjectTree& Bar() { return *Frame().ObjectTree(); }
    CObjectTreeModel& Tree() { return *Bar().Model(); }
    CZelkaEditorDoc* TrackDoc();
    QList<CChildFrame*> Windows();
    // Triggers a menu or toolbar command as a person does (the menu is
    // brought up to date first, as when it opens); false when it is
    // disabled.
    bool Trigger(int id);
    // Picks the window for which want is true with "Next Pane" (F6); false
    // when there is none.
    bool Activate(const std::function<bool(CChildFrame*)>& want);
    // True once a window showing the track's 3D view is in front.
    bool ActivateTrack3D();
    // True once any window of the track is in front. Edit menu commands act on the document of
    // that window.
    bool ActivateTrackWindow();
    // Presses F6 from zero to three times, so the next command acts on whichever window that
    // leaves in front.
    void ActivateSomeWindow();
    // Lets queued events and deferred deletions run, so that closed windows and documents are
    // really gone before the state is captured.
    void Settle();
    bool Draw();
    // Presses the keys on the widget in front; false when no window of the
    // program is active (the keys would go nowhere).
    bool Keys(int key, Qt::KeyboardModifiers mods);

    // --- dialogs
    int RunDialog(QDialog& d);
    void Answer(QDialog& d);
    void AnswerSelector(CTrackSelector& s);
    void AnswerBox(QMessageBox& box);
    void AnswerPointEdit(CPointEdit& e);
    void AnswerBlock(CM3dInfoEditor& e);
    void AnswerFromTo(CFromTo& f);
    void AnswerFile(QFileDialog& f);
    // Dialog answers run inside the dialog's event loop and cannot fail the step directly. They
    // note what went wrong here, and CheckStep turns the notes into the step's failure.
    void Problem(const QString& text) { m_Problems << text; }
    // Counts the dialogs of one kind since m_Seen was last cleared, which happens at the start of
    // each step.
    int Seen(const QString& kind) const;

    // --- the object tree
    QPoint RowPoint(TreeEntry entry, bool& ok);
    bool ExpandInView(TreeEntry entry);
    // Returns 0 when no child of parent matches.
    TreeEntry ChildWhere(TreeEntry parent, const std::function<bool(TreeEntry)>& want);
    bool DoubleClickInView(TreeEntry entry);

    // --- the steps
    // sure: the track is chosen and OK'd, a question answered Discard.
    bool DoOpen(bool sure = false);
    bool DoSave(bool sure = false);
    bool DoTreeEdit();
    bool DoPick3D();
    bool DoPlanDrag();
    bool DoPlanDoubleClick();
    bool DoAISections();
    bool DoUndoRedo();
    bool DoNewWindow();
    bool DoCloseWindow();
    bool DoViewCommand();
    bool DoOpenKeep();
    // "Autosave now", and what a recovery after a crash would bring back.
    bool DoAutosave();
    bool TreeContextCommand(const QString& actionText);
    CZelkaEditor2DView* PlanView();
    // Decides how the next point editor is answered; says how.
    QString PlanEditorValues();
    // The answer to "Save changes to ...?".
    QMessageBox::StandardButton ChooseSaveAnswer();

    // --- checks
    struct State {
        // A QPointer, so it becomes null once the document is deleted. CheckStep can then tell
        // that a document was closed and another one opened.
        QPointer<CZelkaEditorDoc> doc;
        // bytes is what the document would write now; disk is what its two files hold at this
        // moment.
        TrackBytes bytes, disk;
        bool marked = false;
        // The command history's done and undone step counts. The session indexes its own history
        // by the done count.
        int undo = 0, redo = 0;
        CPoints points;
    };
    // Returns a State with a null doc and everything else empty when no track is open.
    State Capture();
    bool Fail(const QString& text);
    bool CheckStep(Kind kind, const State& before, const State& after);
    bool CheckTitles(const State& s);
    bool CheckTree();
    bool CheckSelection();
    bool CheckEditorResult(const CVertex* point, const State& before, const State& after);
    // Reads the files at the document's own paths, so the result follows a document that was saved
    // elsewhere.
    TrackBytes Disk(const CZelkaEditorDoc& doc) const;
    // Undoes the change just made and redoes it. The data must go back to before and then forward
    // to after, with the history counts back where they were.
    bool UndoAndRedoOnce(const State& before, const State& after);

    std::uint32_t m_Seed;
    int m_Steps;
    bool m_OneHistory;
    // Seeded from the same seed that is printed for a replay.
    CRandom m_Random;
    // The synthetic game is written inside this directory, so every session works on its own copy
    // of the files.
    QTemporaryDir m_Temp;
    QString m_Game;
    // The bytes the generator wrote, read before the editor touches anything. Finish compares the
    // final files with them.
    TrackBytes m_Original;
    // Passed true; what the flag selects depends on CGuiTestEnv.
    CGuiTestEnv m_Env{true};
    CRecordingPrompts m_Prompts;

    // Reset at the start of every step, so an answer planned for one step never leaks into the
    // next.
    Plan m_Plan;
    QStringList m_Problems;
    struct Shown {
        QString kind, text;
    };
    // Each dialog answered in the current step, with its kind and title or text, in the order they
    // opened.
    std::vector<Shown> m_Seen;
    // The last point editor of the step: the values it showed, what was
    // typed, and whether OK closed it.
    std::array<double, 3> m_EditorShown{0, 0, 0};
    // The values the editor itself parses from the typed text, set only when OK closed it. An
    // empty entry means the field was left as it was.
    std::array<std::optional<double>, 3> m_EditorTyped;
    bool m_EditorAccepted = false;
    // Whether the last Track Selector ended with OK.
    bool m_SelectorAccepted = false;
    // The step saved the track with "Save Track...".
    bool m_Saved = false;

    // The history as the session saw it: the bytes after each of the track
    // document's steps (unknown for steps in between that a session step
    // made together), and the step count at the save point (-1 once that
    // point can no longer be reached).
    QPointer<CZelkaEditorDoc> m_HistoryDoc;
    // Index i holds the bytes after i done steps, so index 0 is the track as opened. nullopt marks
    // a step that happened inside a session step that made several at once.
    std::vector<std::optional<TrackBytes>> m_History;
    // CheckStep sets this where it sees a save and checks that no "*" is shown there while the
    // data equal the files.
    int m_CleanAt = 0;

    // One line per step, printed in full when a run fails, or when ZELKA_PROPERTY_LOG is set.
    QStringList m_Log;
    // Built while a step runs, with what it planned and what it did. Fail quotes it.
    QString m_Current;
    QString m_Failure;
};

CSession::CSession(std::uint32_t seed, int steps, bool oneHistory)
    : m_Seed(seed), m_Steps(steps), m_OneHistory(oneHistory), m_Random(seed)
{
    // The synthetic game lives in the temporary directory, so it is deleted together with the
    // session.
    m_Game = m_Temp.path() + "/game";
    std::string error;
    // The session cannot run without a track, so a failure to write one aborts the whole test.
    if (!CSynthGame::Write(m_Game.toStdString(), kTrack, CSynthModels::Size::Small, nullptr, &error))
        qFatal("cannot make the synthetic game: %s", error.c_str());
    // Read straight from the generator's output before the editor opens it; Finish compares the
    // files at the end with these bytes.
    m_Original.track = ReadFile(QString::fromStdString(CSynthGame::TrackFile(m_Game.toStdString(), kTrack)));
    m_Original.keep = ReadFile(QString::fromStdString(CSynthGame::KeepFile(m_Game.toStdString(), kTrack)));
    // The shared backups object is reset so that a session does not start with state left by the
    // one before it.
    CTrackDocCommands::Backups().Reset();
    // Errors now go through the recording prompts; the destructor points the editor back to the
    // environment's own prompts.
    CEditorPrompts::Set(&m_Prompts);
    // Every modal dialog of the editor is answered by this session according to m_Plan.
    m_Env.dialogs = [this](QDialog& d) { return RunDialog(d); };
    // Makes the editor look for its tracks in the synthetic game instead of a configured game
    // folder.
    m_Env.App().SetGameDirectoryOverride(m_Game);
}

CSession::~CSession()
{
    // Whatever is left closes without questions.
    m_Env.dialogs = [](QDialog& d) {
        if (auto* box = qobject_cast<QMessageBox*>(&d))
            if (box->button(QMessageBox::Discard))
                return static_cast<int>(QMessageBox::Discard);
        return static_cast<int>(QDialog::Rejected);
    };
    // m_Prompts is destroyed before m_Env, since members go in reverse order of declaration, so
    // the editor must stop using it first.
    CEditorPrompts::Set(&m_Env.prompts);
}

void CSession::PrintReplay() const
{
    // The data tag names the row that failed, so the replay command runs only that session.
    qWarning("Property run failed: seed %u, %d steps; replay with ZELKA_PROPERTY_SEED=%u ZELKA_PROPERTY_STEPS=%d "
             "EditorPropertyTest 'randomSessionKeepsEveryEditSafe:%s'",
             m_Seed, m_Steps, m_Seed, m_Steps, QTest::currentDataTag());
    for (const QString& line : m_Log)
        qWarning("  %s", qPrintable(line));
    qWarning("Failure: %s", qPrintable(m_Failure));
}

void CSession::PrintSteps() const
{
    for (const QString& line : m_Log)
        qInfo("  %s", qPrintable(line));
}

bool CSession::Fail(const QString& text)
{
    // Keeps only the first failure, together with the step text built so far, so that checks which
    // fail as a consequence do not hide the cause. It always returns false, so callers can write
    // return Fail(...).
    if (m_Failure.isEmpty())
        m_Failure = QString("step %1 (%2): %3").arg(m_Log.size()).arg(m_Current, text);
    return false;
}

// ---------------------------------------------------------------------------
// The editor

CZelkaEditorDoc* CSession::TrackDoc()
{
    // Returns the first track document among the open ones, or null when only other documents, or
    // none, are open.
    for (const auto& d : m_Env.App().Documents())
        if (auto* t = dynamic_cast<CZelkaEditorDoc*>(d.get()))
            return t;
    return nullptr;
}

QList<CChildFrame*> CSession::Windows()
{
    QList<CChildFrame*> list;
    // Only MDI sub-windows that are child frames are counted; any others are left out.
    for (QMdiSubWindow* w : Frame().MdiArea()->subWindowList())
        if (auto* c = qobject_cast<CChildFrame*>(w))
            list << c;
    return list;
}

bool CSession::Trigger(int id)
{
    // Brings the enabled state of every action up to date, as the menu does when it opens. Without
    // it, an action could still carry the state of an earlier moment.
    Frame().UpdateCommandUI();
    QAction* a = Frame().Action(id);
    // A disabled or missing command is reported as false and never triggered.
    if (!a || !a->isEnabled())
        return false;
    a->trigger();
    return true;
}

bool CSession::Activate(const std::function<bool(CChildFrame*)>& want)
{
    // Checks the window in front and presses F6 between checks, at most once per window. Example:
    // with three windows it checks up to four times with up to three presses, so every window has
    // been in front once.
    const int n = static_cast<int>(Windows().size());
    for (int i = 0; i <= n; ++i) {
        if (CChildFrame* c = Frame().ActiveChild())
            if (want(c))
                return true;
        // Stops early when F6 is disabled, for instance with no window at all.
        if (i == n || !Trigger(ID_NEXT_PANE))
            break;
    }
    return false;
}

bool CSession::ActivateTrack3D()
{
    // Looks for a window of the open track whose view is the 3D view.
    return Activate(
        [this](CChildFrame* c) { return c->Document() == TrackDoc() && qobject_cast<CZelkaEditorView*>(c->View()); });
}

bool CSession::ActivateTrackWindow()
{
    return Activate([this](CChildFrame* c) { return c->Document() == TrackDoc(); });
}

void CSession::ActivateSomeWindow()
{
    // The number of presses is logged only when there was at least one.
    const int presses = m_Random.Int(0, 3);
    for (int i = 0; i < presses; ++i)
        Trigger(ID_NEXT_PANE);
    if (presses)
        m_Current += QString("[F6 x%1] ").arg(presses);
}

void CSession::Settle()
{
    // Three rounds, because deleting a window can post further deferred deletions and events, such
    // as the document going when its last window closes.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
}

bool CSession::Draw()
{
    // Every 3D view of the track that is not covered by other windows draws
    // a frame of the data as they are now.
    std::vector<std::pair<QPointer<CZelkaEditorView>, int>> views;
    for (CChildFrame* c : Windows())
        if (auto* v = qobject_cast<CZelkaEditorView*>(c->View()))
            if (v->isVisible() && !v->visibleRegion().isEmpty()) {
                views.emplace_back(v, v->FramesDrawn());
                v->update();
            }
    // Waits up to ten seconds until every recorded view has drawn a new frame. A view that was
    // deleted, hidden or covered in the meantime no longer counts. With no views at all it is true
    // at once.
    return QTest::qWaitFor(
        [&] {
            for (const auto& [v, frames] : views)
                if (v && v->isVisible() && !v->visibleRegion().isEmpty() && v->FramesDrawn() <= frames)
                    return false;
            return true;
        },
        10000);
}

bool CSession::Keys(int key, Qt::KeyboardModifiers mods)
{
    // Keys only reach the editor when its main window is the active one. If the platform refuses
    // to activate it, the caller falls back to the Edit menu.
    Frame().activateWindow();
    QApplication::processEvents();
    if (QApplication::activeWindow() != &Frame())
        return false;
    // The keys go to the view of the window in front, or to the MDI area when no window has a
    // view.
    QWidget* target = Frame().ActiveView() ? Frame().ActiveView() : Frame().MdiArea();
    Frame().UpdateCommandUI(); // the idle update the program makes between events
    QTest::keyClick(target, static_cast<Qt::Key>(key), mods);
    return true;
}

// ---------------------------------------------------------------------------
// Dialogs: each runs modally; a timer inside its event loop clicks and types
// into its widgets.

int CSession::RunDialog(QDialog& d)
{
    // Guards against the dialog being gone before the answer or the watchdog runs.
    QPointer<QDialog> dialog(&d);
    // A zero timer with the dialog as its context runs inside the dialog's own event loop once
    // exec has started. If the dialog is deleted first, the call is dropped.
    QTimer::singleShot(0, &d, [this, dialog] {
        if (dialog)
            Answer(*dialog);
    });
    // If an answer leaves the dialog open, the watchdog rejects it after twenty seconds so exec
    // returns, and the session fails the step instead of hanging.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, &d, [this, dialog] {
        if (dialog && dialog->isVisible()) {
            Problem(QString("the dialog \"%1\" was still open after its answer").arg(dialog->windowTitle()));
            dialog->reject();
        }
    });
    watchdog.start(20000);
    // Returns the dialog's result to the editor code that opened it, just as a person's answer
    // would.
    return d.exec();
}

int CSession::Seen(const QString& kind) const
{
    int n = 0;
    for (const Shown& s : m_Seen)
        n += s.kind == kind;
    return n;
}

void CSession::Answer(QDialog& d)
{
    // A points editor is also a CPointEdit, so one branch covers both. The kind noted tells them
    // apart for the steps' counts.
    if (auto* s = qobject_cast<CTrackSelector*>(&d)) {
        m_Seen.push_back({"selector", d.windowTitle()});
        AnswerSelector(*s);
    } else if (auto* box = qobject_cast<QMessageBox*>(&d)) {
        AnswerBox(*box);
    } else if (auto* e = qobject_cast<CPointEdit*>(&d)) {
        // The special subclass is noted as "points editor" (3D and plan views); the plain one as
        // "edit point" (tree).
        m_Seen.push_back({qobject_cast<CPointEditorSpecial*>(&d) ? "points editor" : "edit point", d.windowTitle()});
        AnswerPointEdit(*e);
    } else if (auto* b = qobject_cast<CM3dInfoEditor*>(&d)) {
        m_Seen.push_back({"block editor", d.windowTitle()});
        AnswerBlock(*b);
    } else if (auto* f = qobject_cast<CFromTo*>(&d)) {
        m_Seen.push_back({"from/to", d.windowTitle()});
        AnswerFromTo(*f);
    } else if (auto* f = qobject_cast<QFileDialog*>(&d)) {
        m_Seen.push_back({"file", d.windowTitle()});
        AnswerFile(*f);
    } else {
        // Any other dialog is noted, named as a problem and rejected, so the step fails but the
        // session is not blocked.
        m_Seen.push_back({"other", d.windowTitle()});
        Problem(QString("an unexpected dialog \"%1\" (%2) opened").arg(d.windowTitle(), d.metaObject()->className()));
        d.reject();
    }
}

void CSession::AnswerSelector(CTrackSelector& s)
{
    // Cleared first, so every early return counts as a selector that was not accepted.
    m_SelectorAccepted = false;
    QAbstractButton* cancel = BoxButton(s, QDialogButtonBox::Cancel);
    if (m_Plan.selectorOkFirst) {
        // OK is off until a track is chosen: the click does nothing.
        Click(s.OkButton());
        if (!s.isVisible()) {
            Problem("the Track Selector's OK closed it before a track was chosen");
            return;
        }
    }
    if (!m_Plan.selectorOk) {
        Click(cancel);
        return;
    }
    // Only an item whose text equals the track's name exactly is accepted.
    const QList<QListWidgetItem*> items = s.List()->findItems(kTrack, Qt::MatchExactly);
    if (items.isEmpty()) {
        Problem("the Track Selector does not list the track");
        Click(cancel);
        return;
    }
    // Scrolls first, so that the item's rectangle lies inside the viewport and the click lands on
    // it.
    s.List()->scrollToItem(items.first());
    // The click chooses the track, which is what enables OK.
    QTest::mouseClick(s.List()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      s.List()->visualItemRect(items.first()).center());
    if (m_Plan.selectorTextures && s.LoadTexturesBox()->isEnabled())
        Click(s.LoadTexturesBox());
    Click(s.OkButton());
    if (s.isVisible()) {
        Problem("the Track Selector's OK did not close it after the track was clicked");
        Click(cancel);
        return;
    }
    // Decides whether DoOpen and DoSave go on to check an opened or saved track.
    m_SelectorAccepted = s.result() == QDialog::Accepted;
}

void CSession::AnswerBox(QMessageBox& box)
{
    // Any box that has a Save button is taken to be the save question. If the planned answer has
    // no button in it, Save is clicked.
    if (QAbstractButton* save = box.button(QMessageBox::Save)) {
        m_Seen.push_back({"save question", box.text()});
        QAbstractButton* answer = box.button(m_Plan.saveAnswer);
        Click(answer ? answer : save);
        return;
    }
    // Any other message must match one of the texts ExpectedMessage allows; it is still answered
    // either way.
    m_Seen.push_back({"message", box.text()});
    if (!ExpectedMessage(box.text()))
        Problem(QString("an unexpected message: \"%1\"").arg(box.text()));
    QAbstractButton* ok = box.button(QMessageBox::Ok);
    // Falls back to the box's first button when it has no OK.
    if (!ok && !box.buttons().isEmpty())
        ok = box.buttons().first();
    Click(ok);
    if (box.isVisible()) {
        Problem(QString("the message \"%1\" stayed open after its button was clicked").arg(box.text()));
        box.reject();
    }
}

void CSession::AnswerPointEdit(CPointEdit& e)
{
    // Reset before anything, so a dialog that fails midway leaves the step looking cancelled with
    // nothing typed.
    m_EditorAccepted = false;
    m_EditorTyped = {};
    // The shown values are parsed with the editor's own number parser. The steps compare them with
    // the point's coordinates from before.
    for (int i = 0; i < 3; ++i)
        if (!CNumberText::Parse(e.Field(i)->text(), m_EditorShown[i]))
            Problem(QString("the point editor shows \"%1\", not a number").arg(e.Field(i)->text()));
    // OK with "1.2.3" must be refused and the editor must stay open; the field then gets back
    // exactly what it showed.
    if (m_Plan.badField >= 0) {
        const QString shown = e.Field(m_Plan.badField)->text();
        TypeText(e.Field(m_Plan.badField), "1.2.3");
        Click(ButtonNamed(e, "OK"));
        if (!e.isVisible()) {
            Problem("the point editor took \"1.2.3\" as a number");
            return;
        }
        // Back to what it showed: the field counts as untouched again.
        TypeText(e.Field(m_Plan.badField), shown);
    }
    std::array<std::optional<double>, 3> typed;
    for (int i = 0; i < 3; ++i) {
        if (m_Plan.delta[i] == 0)
            continue;
        // Example: shown 12.7 with delta -3.25 gives 12 - 3.25 = 8.75, typed as "8.75". Deltas are
        // multiples of 0.25, so two decimals hold the value exactly.
        const double value = std::floor(m_EditorShown[i]) + m_Plan.delta[i];
        const QString text = Typed(value);
        TypeText(e.Field(i), text);
        double parsed = 0;
        // The expected value is what the editor's parser reads from the typed text, not the double
        // that was computed, so the check compares like with like.
        CNumberText::Parse(text, parsed);
        typed[i] = parsed;
    }
    // The editor must stay open after this button.
    if (m_Plan.makeViewCenter) {
        Click(ButtonNamed(e, "Make View Center"));
        if (!e.isVisible())
            Problem("\"Make View Center\" closed the points editor");
    }
    Click(ButtonNamed(e, m_Plan.editorOk ? "OK" : "Cancel"));
    if (e.isVisible()) {
        Problem("the point editor stayed open after OK/Cancel");
        e.reject();
        return;
    }
    // Only an OK that closed the editor with Accepted counts as accepted.
    m_EditorAccepted = e.result() == QDialog::Accepted;
    // Typed values are kept only for an accepted editor, so the check after a Cancel expects no
    // point to move.
    if (m_EditorAccepted)
        m_EditorTyped = typed;
}

void CSession::AnswerBlock(CM3dInfoEditor& e)
{
    m_EditorAccepted = false;
    if (m_Plan.badField >= 0) {
        const QString shown = e.Field(m_Plan.badField)->text();
        TypeText(e.Field(m_Plan.badField), "x");
        Click(ButtonNamed(e, "OK"));
        if (!e.isVisible()) {
            Problem("the block editor took \"x\" as a number");
            return;
        }
        TypeText(e.Field(m_Plan.badField), shown);
    }
    for (int i = 0; i < 3; ++i) {
        if (m_Plan.delta[i] == 0)
            continue;
        // Block fields take whole numbers. Example: shown 100.5 with delta 7.25 gives 100 + 7 =
        // 107.
        const double shown = e.Field(i)->text().toDouble();
        TypeText(e.Field(i), QString::number(std::floor(shown) + std::round(m_Plan.delta[i])));
    }
    // The block editor's button is found by its accessor, not by its text.
    if (m_Plan.makeViewCenter)
        Click(e.MakeViewCenterButton());
    Click(ButtonNamed(e, m_Plan.editorOk ? "OK" : "Cancel"));
    if (e.isVisible()) {
        Problem("the block editor stayed open after OK/Cancel");
        e.reject();
        return;
    }
    m_EditorAccepted = e.result() == QDialog::Accepted;
}

void CSession::AnswerFromTo(CFromTo& f)
{
    if (m_Plan.fromToBadFirst) {
        const QString shown = f.FromField()->text();
        TypeText(f.FromField(), "3x");
        Click(BoxButton(f, QDialogButtonBox::Ok));
        if (!f.isVisible()) {
            Problem("the From/To Selection took \"3x\" as a whole number");
            return;
        }
        TypeText(f.FromField(), shown);
    }
    // An empty planned value leaves the dialog's own default in the field.
    if (!m_Plan.from.isEmpty())
        TypeText(f.FromField(), m_Plan.from);
    if (!m_Plan.to.isEmpty())
        TypeText(f.ToField(), m_Plan.to);
    Click(BoxButton(f, m_Plan.fromToOk ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel));
    if (f.isVisible()) {
        Problem("the From/To Selection stayed open after OK/Cancel");
        f.reject();
    }
}

void CSession::AnswerFile(QFileDialog& f)
{
    // Looks up Qt's own file dialog widgets by their object names. A dialog without them (for
    // example a native one) is rejected and the problem noted.
    auto* name = f.findChild<QLineEdit*>("fileNameEdit");
    auto* buttons = f.findChild<QDialogButtonBox*>("buttonBox");
    if (!name || !buttons) {
        Problem("the file dialog has no name field or no buttons");
        f.reject();
        return;
    }
    if (m_Plan.fileOk) {
        // Pasted, as a path is: typed key by key, the name field's completion
        // would go into the folders on the way.
        QApplication::clipboard()->setText(m_Plan.file);
        QTest::mouseClick(name, Qt::LeftButton, Qt::NoModifier, QPoint(name->width() / 2, name->height() / 2));
        QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
    }
    // Open with the path pasted, or Cancel without having touched the field.
    Click(buttons->button(m_Plan.fileOk ? QDialogButtonBox::Open : QDialogButtonBox::Cancel));
    if (f.isVisible()) {
        Problem(QString("the file dialog stayed open after %1").arg(m_Plan.fileOk ? "Open" : "Cancel"));
        f.reject();
    }
}

// ---------------------------------------------------------------------------
// The object tree, as a person works it: click a row, Right arrow to open
// it, double-click an entry.

QPoint CSession::RowPoint(TreeEntry entry, bool& ok)
{
    // Flushes the model first, so the index found matches the data as they are now.
    ok = false;
    Tree().Flush();
    QTreeView* view = Bar().TreeView();
    const QModelIndex index = Tree().IndexFromEntry(entry);
    if (!index.isValid())
        return QPoint();
    view->scrollTo(index);
    const QRect r = view->visualRect(index);
    const QRect area = view->viewport()->rect();
    // Aims at most 16 pixels into the row, near the start of its text, and at least 1 pixel in.
    // Example: a row 200 pixels wide is clicked at left+16, one 10 pixels wide at left+5.
    const QPoint p(r.left() + std::min(16, std::max(1, r.width() / 2)), r.center().y());
    // The point counts only if the row has a rectangle and the point lies inside the viewport
    // after scrolling.
    ok = r.isValid() && area.contains(p);
    return p;
}

bool CSession::ExpandInView(TreeEntry entry)
{
    QTreeView* view = Bar().TreeView();
    Tree().Flush();
    // An entry that is already open is left alone, since a second Right press would go down into
    // its first child instead.
    if (view->isExpanded(Tree().IndexFromEntry(entry)))
        return true;
    bool ok = false;
    const QPoint p = RowPoint(entry, ok);
    if (!ok)
        return false;
    // The click makes the row current, so that the Right arrow opens this row and not another.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, p);
    QTest::keyClick(view, Qt::Key_Right);
    Tree().Flush();
    // Flushed again, so the check reads the expanded state after the model's update.
    return view->isExpanded(Tree().IndexFromEntry(entry));
}

TreeEntry CSession::ChildWhere(TreeEntry parent, const std::function<bool(TreeEntry)>& want)
{
    // Children are tested in the model's order; the first that matches is returned.
    for (int i = 0; i < Tree().GetChildCount(parent); ++i) {
        const TreeEntry c = Tree().GetChild(parent, i);
        if (want(c))
            return c;
    }
    return 0;
}

bool CSession::DoubleClickInView(TreeEntry entry)
{
    bool ok = false;
    const QPoint p = RowPoint(entry, ok);
    if (!ok)
        return false;
    QWidget* viewport = Bar().TreeView()->viewport();
    // A click, then the double-click, then a release, so the view sees the full sequence of a
    // person's double-click.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, p);
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, p);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, p);
    return true;
}

// ---------------------------------------------------------------------------
// Checks

TrackBytes CSession::Disk(const CZelkaEditorDoc& doc) const
{
    return TrackBytes{ReadFile(doc.GetPathName()), ReadFile(QString::fromStdString(doc.KeepPath()))};
}

CSession::State CSession::Capture()
{
    // Without a track document only doc is set, as null; bytes, disk and points stay empty.
    State s;
    CZelkaEditorDoc* doc = TrackDoc();
    s.doc = doc;
    if (!doc)
        return s;
    // The bytes the document would write now. Any change that the files can hold shows up here.
    s.bytes = TrackBytes{ToBytes(doc->m_Track->Serialize()), ToBytes(doc->m_Keep->Serialize())};
    s.disk = Disk(*doc);
    // The "*" is read from the document's title with its marker, the same source the window titles
    // are checked against.
    s.marked = doc->GetTitleWithMarker().endsWith('*');
    s.undo = doc->Commands().GetUndoCount();
    s.redo = doc->Commands().GetRedoCount();
    s.points = AllPoints(*doc);
    return s;
}

bool CSession::CheckTitles(const State& s)
{
    // Strips the ":2"-style suffix a window gets when its document has several windows. Example:
    // "Title:2" becomes "Title".
    static const QRegularExpression number(":\\d+$");
    for (CChildFrame* c : Windows()) {
        QString title = c->windowTitle();
        title.remove(number);
        CDocument* doc = c->Document();
        const bool track = doc == s.doc.data();
        // Only the track's windows may carry the "*"; other documents must show just their title.
        const QString want = doc->GetTitle() + (track && s.marked ? "*" : "");
        if (title != want)
            return Fail(QString("window title \"%1\", expected \"%2\"").arg(c->windowTitle(), want));
    }
    // The main window's title is checked only while the track's window is in front.
    if (s.doc && Frame().ActiveDocument() == s.doc.data()) {
        const QString want = "ZelkaEditor - " + s.doc->GetTitle() + (s.marked ? "*" : "");
        if (Frame().windowTitle() != want)
            return Fail(QString("main window title \"%1\", expected \"%2\"").arg(Frame().windowTitle(), want));
    }
    return true;
}

bool CSession::CheckTree()
{
    CObjectTreeModel& tree = Tree();
    const TreeEntry root = tree.GetRootEntry();
    std::map<CDocument*, Live> live;
    for (int i = 0; i < tree.GetChildCount(root); ++i) {
        const TreeEntry top = tree.GetChild(root, i);
        // An entry that no document claims may only be a keep file opened alone.
        CDocument* doc = m_Env.App().DocumentOfEntry(top);
        Live own;
        if (!doc) {
            // A keep file opened alone: its entry holds it.
            CDisplayItem* item = tree.GetEntryData(top);
            // The entry's object must be a keep file and its text must begin with the keep file
            // prefix; anything else under the root is stray.
            if (!item || !item->IsType(CDisplayItem::kBfpKeep) || tree.GetText(top).rfind("Zelka Keep File ", 0) != 0)
                return Fail(QString("the tree entry \"%1\" under the root belongs to no open document")
                                .arg(Text(tree.GetText(top))));
            AddLive(own, static_cast<const CBfpKeep*>(item));
            std::sort(own.begin(), own.end());
        } else {
            if (!doc->OwnsFileEntry(top))
                return Fail(QString("the tree entry \"%1\" is not one of its document's").arg(Text(tree.GetText(top))));
            // Built once per document and reused for its later entries.
            if (!live.count(doc))
                live[doc] = LiveObjects(doc);
        }
        const Live& objects = doc ? live[doc] : own;
        // Walks every entry below the top one using an explicit stack, depth first.
        std::vector<TreeEntry> todo{top};
        while (!todo.empty()) {
            const TreeEntry e = todo.back();
            todo.pop_back();
            // An entry without an object, such as a heading, is not checked itself, but its
            // children are.
            if (const CDisplayItem* item = tree.GetEntryData(e))
                if (!std::binary_search(objects.begin(), objects.end(), item))
                    return Fail(QString("the tree entry \"%1\" refers to an object that is not in the data of %2")
                                    .arg(Text(tree.GetText(e)), doc ? doc->GetTitle() : "its keep file"));
            for (int k = 0; k < tree.GetChildCount(e); ++k)
                todo.push_back(tree.GetChild(e, k));
        }
    }
    return true;
}

bool CSession::CheckSelection()
{
    // The selected point must still be part of its document's data, so a point that an undo, a
    // section removal or a reload has dropped fails here.
    for (const auto& d : m_Env.App().Documents())
        if (auto* track = dynamic_cast<CZelkaEditorDoc*>(d.get()))
            if (track->m_SelectedPoint && !AllPoints(*track).Find(track->m_SelectedPoint))
                return Fail("the selected point is not part of the document's data");
    return true;
}

// The point editor's answer reached the point: the typed coordinates, the
// others as they were, and no other point moved.
bool CSession::CheckEditorResult(const CVertex* point, const State& before, const State& after)
{
    // Every point that moved, came or went between the two snapshots.
    const std::set<const CVertex*> changed = CPoints::Changed(before.points, after.points);
    if (!m_EditorAccepted) {
        if (!changed.empty())
            return Fail(QString("%1 point(s) moved although the editor was cancelled").arg(changed.size()));
        return true;
    }
    bool any = false;
    for (int i = 0; i < 3; ++i)
        any = any || m_EditorTyped[i].has_value();
    // An accepted editor with no point to edit cannot be checked.
    if (!point)
        return Fail("an editor was answered but there is no point it edits");
    const XYZ* it = before.points.Find(point);
    const XYZ* now = after.points.Find(point);
    if (!it || !now)
        return Fail("the edited point is not part of the data");
    const double old[3] = {it->x, it->y, it->z};
    const double got[3] = {now->x, now->y, now->z};
    for (int i = 0; i < 3; ++i) {
        // A field left alone must keep its old value. Example: old (10, 5, 2) with X typed as
        // 13.25 must give (13.25, 5, 2).
        const double want = m_EditorTyped[i] ? *m_EditorTyped[i] : old[i];
        if (got[i] != want)
            return Fail(QString("coordinate %1 of the edited point is %2, typed/kept %3")
                            .arg(i)
                            .arg(got[i], 0, 'g', 17)
                            .arg(want, 0, 'g', 17));
    }
    // Only the edited point may differ between the snapshots.
    for (const CVertex* p : changed)
        if (p != point)
            return Fail("a point other than the edited one moved");
    // A typed value is always at least one unit away from the old one, so an accepted edit that
    // moved nothing means the values never reached the point.
    if (any && changed.empty())
        return Fail("the typed coordinates did not reach the point");
    return true;
}

bool CSession::UndoAndRedoOnce(const State& before, const State& after)
{
    // Undo acts on the window in front, so a track window is brought forward first.
    if (!ActivateTrackWindow())
        return Fail("no window of the track to undo in");
    if (!Trigger(ID_EDIT_UNDO))
        return Fail("Undo is disabled after a change of the data");
    Settle();
    // The undone state must equal the state before the change: the same document, the same bytes
    // and the same points.
    State undone = Capture();
    if (undone.doc != after.doc || undone.bytes != before.bytes || undone.points != before.points)
        return Fail("one Undo after the change did not give the data as they were before it");
    // The "*" must be right in the undone state as well.
    if (!CheckTitles(undone))
        return false;
    if (!Trigger(ID_EDIT_REDO))
        return Fail("Redo is disabled after an Undo");
    Settle();
    State redone = Capture();
    // Redo must restore the bytes and the points, not just one of them.
    if (redone.bytes != after.bytes || redone.points != after.points)
        return Fail("Redo did not give the data as they were after the change");
    // The redo must land exactly where the change had left the history.
    if (redone.undo != after.undo || redone.redo != after.redo)
        return Fail("Undo and Redo did not come back to the same place of the history");
    m_Current += " [checked Undo+Redo]";
    return true;
}

bool CSession::CheckStep(Kind kind, const State& before, const State& after)
{
    // Problems noted while answering dialogs fail the step before any other check runs.
    if (!m_Problems.isEmpty())
        return Fail(m_Problems.join("; "));
    if (!m_Prompts.errors.empty())
        return Fail(QString("an error was shown: \"%1\"").arg(Text(m_Prompts.errors.front())));
    if (!CheckTitles(after) || !CheckTree() || !CheckSelection())
        return false;
    // Only track documents are edited, so any other document that shows as modified fails.
    for (const auto& d : m_Env.App().Documents())
        if (!d->IsTrackDocument() && d->IsModified())
            return Fail("the texture archive, never edited, is marked modified");
    // With no track open, the history is forgotten, and the next track opened starts a new one.
    if (!after.doc) {
        m_HistoryDoc = nullptr;
        return true;
    }
    const TrackBytes& bytes = after.bytes;
    const bool differs = bytes != after.disk;
    // Data that differ from the files must always show the "*".
    if (differs && !after.marked)
        return Fail("the data differ from the track's files, but the titles show no *");

    // Only the same document, seen before and after, and the one the history belongs to, continues
    // the history. Anything else was opened anew.
    const bool sameDoc = before.doc && before.doc == after.doc && m_HistoryDoc == after.doc;
    if (!sameDoc) {
        // Opened (again): the data are the files' bytes, byte for byte, and
        // the history starts here.
        if (differs)
            return Fail("the track as opened differs from its files");
        if (after.marked)
            return Fail("a track just opened is marked modified");
        m_HistoryDoc = after.doc;
        // The history gets one slot per done step, with only the current slot known. Example: a
        // freshly opened track with no done steps gives a single slot holding its bytes, and the
        // save point at 0.
        m_History.assign(static_cast<std::size_t>(after.undo) + 1, std::nullopt);
        m_History.back() = bytes;
        m_CleanAt = after.undo;
        return true;
    }

    // After an undo or redo the done count names a slot. A known slot must match the bytes
    // exactly; an unknown one is filled in now.
    const bool history = kind == Kind::UndoRedo;
    if (history) {
        const std::size_t at = static_cast<std::size_t>(after.undo);
        // A done count beyond the last slot means the history has steps the session never saw.
        if (at >= m_History.size())
            return Fail("the history has more steps than were made");
        if (m_History[at] && *m_History[at] != bytes)
            return Fail(QString("after Undo/Redo at step %1 of the history the data differ from what they were "
                                "at that step")
                            .arg(after.undo));
        m_History[at] = bytes;
    } else {
        // No history movement: the bytes must be unchanged, and a step that changed nothing may
        // not newly set the "*".
        if (after.undo == before.undo && after.redo == before.redo) {
            if (bytes != before.bytes)
                return Fail("the data changed, but the history has no step for it (the change cannot be undone)");
            if (!before.marked && after.marked && !differs && after.points == before.points)
                return Fail("a step that changed nothing marked the track modified");
        } else if (after.undo > before.undo && after.redo == 0) {
            // A save point among the dropped redo steps can never be reached again.
            if (m_CleanAt > before.undo)
                m_CleanAt = -1; // the save point was undone and is dropped now
            m_History.resize(static_cast<std::size_t>(before.undo) + 1);
            while (static_cast<int>(m_History.size()) < after.undo)
                m_History.push_back(std::nullopt);
            m_History.push_back(bytes);
            // A point's height on an AI line or the boundary is not in the
            // file, but it is the document's data: a step that changes
            // only that marks the document too.
            if (bytes == before.bytes && after.points == before.points && !before.marked && after.marked && !differs)
                return Fail("a history step that changed no data marked the track modified");
        } else {
            // Any other movement of the counts, such as fewer done steps without an Undo, fails.
            return Fail(QString("the history went from %1 done/%2 undone to %3/%4 without Undo or Redo")
                            .arg(before.undo)
                            .arg(before.redo)
                            .arg(after.undo)
                            .arg(after.redo));
        }
    }
    // A change of the files, or a "Save Track..." that wrote the same bytes again, makes this the
    // save point.
    if (after.disk != before.disk || m_Saved) {
        // Saved: this is the save point.
        if (differs)
            return Fail("after the save the track's files differ from its data");
        m_CleanAt = after.undo;
    }
    // At the save point, with the data equal to the files, no "*" may show.
    if (!differs && after.marked && after.undo == m_CleanAt)
        return Fail("the titles show * at the save point, where the data equal the files");

    // Sometimes: the change just made is undone and redone at once.
    if (!history && after.undo > before.undo && (bytes != before.bytes || after.points != before.points) &&
        m_Random.Chance(30))
        return UndoAndRedoOnce(before, after);
    return true;
}

// ---------------------------------------------------------------------------
// Steps

bool CSession::Start()
{
    // A smaller window than the program's own: every frame costs less.
    Frame().resize(1000, 720);
    Frame().show();
    // The 3D view draws only once the window is exposed.
    if (!QTest::qWaitForWindowExposed(&Frame()))
        return Fail("the main window was not shown");
    // The log's first line names the seed.
    m_Log << QString("seed %1").arg(m_Seed);
    m_Current = "#0 ";
    State before = Capture();
    // The first Open also clicks Load Textures, so the session starts with textures loaded.
    m_Plan = Plan{};
    m_Plan.selectorTextures = true;
    // Sure: the selector is answered with the track and OK, so the session always starts with the
    // track open.
    if (!DoOpen(true))
        return false;
    Settle();
    // Fails when the 3D view of the freshly opened track has not drawn a frame.
    if (!Draw())
        return Fail("the 3D view drew nothing");
    m_Log << m_Current;
    // With no document before, CheckStep takes this as an opening and starts the history.
    return CheckStep(Kind::Open, before, Capture());
}

bool CSession::Step(int index)
{
    // Per-step records are cleared, so each check sees only what this step did.
    m_Saved = false;
    m_Seen.clear();
    m_Problems.clear();
    m_Prompts.errors.clear();
    m_Plan = Plan{};
    CZelkaEditorDoc* doc = TrackDoc();
    struct Choice {
        Kind kind;
        int weight;
    };
    // With no track open, mostly the track is opened again.
    std::vector<Choice> choices{{Kind::Open, doc ? 5 : 40}, {Kind::ViewCommand, 8}};
    // Steps that need the track are offered only while it is open.
    if (doc)
        choices.insert(choices.end(), {{Kind::Save, m_OneHistory ? 0 : 5},
                                       {Kind::TreeEdit, 16},
                                       {Kind::Pick3D, 13},
                                       {Kind::PlanDrag, 15},
                                       {Kind::PlanDoubleClick, 5},
                                       {Kind::AISections, 8},
                                       {Kind::UndoRedo, 14},
                                       {Kind::NewWindow, 4},
                                       {Kind::Autosave, 4}});
    // Closing is offered only while there is a window to close.
    if (!Windows().isEmpty())
        choices.push_back({Kind::CloseWindow, 5});
    choices.push_back({Kind::OpenKeep, 2});
    // Example: with the track open, windows present and saving allowed, the weights add up to 104,
    // and roll is 0 to 103.
    int total = 0;
    for (const Choice& c : choices)
        total += c.weight;
    // Walks the weights, taking off each one the roll passes. Example: roll 20 passes Open (5) and
    // View (8) and Save (5), leaving 2, which falls into TreeEdit (16).
    int roll = m_Random.Int(0, total - 1);
    // The first kind is only a default; the walk always finds a kind because roll is below the
    // total.
    Kind kind = choices.front().kind;
    for (const Choice& c : choices) {
        if (roll < c.weight) {
            kind = c.kind;
            break;
        }
        roll -= c.weight;
    }
    m_Current = QString("#%1 ").arg(index);
    // Captured before any clicks, so CheckStep compares against the state the step started from.
    State before = Capture();
    bool ok = false;
    switch (kind) {
    case Kind::Open:
        ok = DoOpen();
        break;
    case Kind::Save:
        ok = DoSave();
        break;
    case Kind::TreeEdit:
        ok = DoTreeEdit();
        break;
    case Kind::Pick3D:
        ok = DoPick3D();
        break;
    case Kind::PlanDrag:
        ok = DoPlanDrag();
        break;
    case Kind::PlanDoubleClick:
        ok = DoPlanDoubleClick();
        break;
    case Kind::AISections:
        ok = DoAISections();
        break;
    case Kind::UndoRedo:
        ok = DoUndoRedo();
        break;
    case Kind::NewWindow:
        ok = DoNewWindow();
        break;
    case Kind::CloseWindow:
        ok = DoCloseWindow();
        break;
    case Kind::ViewCommand:
        ok = DoViewCommand();
        break;
    case Kind::OpenKeep:
        ok = DoOpenKeep();
        break;
    case Kind::Autosave:
        ok = DoAutosave();
        break;
    }
    // The step's text is logged before any check, so a failure always has its step in the printed
    // log.
    Settle();
    m_Log << m_Current;
    if (!ok)
        return false;
    // Every 3D view that can be seen must draw the data as they are after the step.
    if (!Draw())
        return Fail("a 3D view that can be seen drew nothing");
    return CheckStep(kind, before, Capture());
}

bool CSession::DoOpen(bool sure)
{
    // Records what the track held before; old becomes null once the reopen deletes that document.
    CZelkaEditorDoc* was = TrackDoc();
    const bool wasModified = was && was->IsModified();
    const TrackBytes bytes = was ? Capture().bytes : TrackBytes{};
    const TrackBytes disk = was ? Disk(*was) : TrackBytes{};
    QPointer<CZelkaEditorDoc> old = was;
    // The answer is drawn even if no question comes, so the draws stay in the same order.
    m_Plan.saveAnswer = ChooseSaveAnswer();
    m_Plan.selectorOk = m_Random.Chance(92);
    m_Plan.selectorOkFirst = m_Random.Chance(15);
    m_Plan.selectorTextures = m_Plan.selectorTextures || m_Random.Chance(20);
    // Sure overrides after the draws have been made, which again keeps the draws in step for a
    // replay.
    if (sure) {
        m_Plan.selectorOk = true;
        m_Plan.saveAnswer = QMessageBox::Discard;
    }
    m_Current += QString("Open Track...: selector %1%2%3, question answer %4")
                     .arg(m_Plan.selectorOkFirst ? "OK-before-choosing, " : "")
                     .arg(m_Plan.selectorOk ? "click Demo, OK" : "Cancel")
                     .arg(m_Plan.selectorTextures ? " (Load Textures clicked)" : "")
                     .arg(ButtonName(m_Plan.saveAnswer));
    m_SelectorAccepted = false;
    // Fails when Open Track... is disabled.
    if (!Trigger(ID_OPEN_TRACK))
        return Fail("Open Track... is disabled");
    Settle();
    // Exactly one Track Selector must have opened.
    if (Seen("selector") != 1)
        return Fail("Open Track... did not show the Track Selector once");
    const int asked = Seen("save question");
    // A cancelled selector must leave the open track untouched and ask nothing.
    if (!m_SelectorAccepted) {
        if (asked)
            return Fail("a cancelled Track Selector still asked about saving");
        if (TrackDoc() != was || (was && Capture().bytes != bytes))
            return Fail("a cancelled Open Track... changed the open track");
        return true;
    }
    // The question comes once for a modified track and never for an unmodified one.
    if (asked != (wasModified ? 1 : 0))
        return Fail(QString("reopening a %1 track asked %2 time(s) whether to save it")
                        .arg(wasModified ? "modified" : "unmodified")
                        .arg(asked));
    for (const Shown& s : m_Seen)
        if (s.kind == "save question" && s.text != "Save changes to Demo.bfp?")
            return Fail(QString("the question \"%1\" does not name the track's file").arg(s.text));
    CZelkaEditorDoc* now = TrackDoc();
    if (!now)
        return Fail("the track is not open after Open Track...");
    // Cancel keeps the modified document itself, with its data and its files as they were.
    if (wasModified && m_Plan.saveAnswer == QMessageBox::Cancel) {
        if (!old || now != old.data() || Capture().bytes != bytes || Disk(*now) != disk)
            return Fail("Cancel to the question did not keep the modified track as it was");
        return true;
    }
    // Any other outcome must have replaced the old document.
    if (old)
        return Fail("the track was not opened again: the old document is still there");
    const TrackBytes nowDisk = Disk(*now);
    // Save must have written exactly the old data before the track was read again.
    if (wasModified && m_Plan.saveAnswer == QMessageBox::Save && nowDisk != bytes)
        return Fail("Save to the question did not write the track's data to its files");
    // Without a save the files must be as they were before.
    if (was && (!wasModified || m_Plan.saveAnswer == QMessageBox::Discard) && nowDisk != disk)
        return Fail("the files changed although nothing was saved");
    return true;
}

bool CSession::DoSave(bool sure)
{
    // Save Track... acts on the window in front, so a track window is brought forward first.
    if (!ActivateTrackWindow())
        return Fail("no window of the track");
    // Sure forces OK and skips the early OK click, so Finish always saves.
    m_Plan.selectorOk = sure || m_Random.Chance(88);
    m_Plan.selectorOkFirst = !sure && m_Random.Chance(15);
    m_Current += QString("Save Track...: selector %1%2")
                     .arg(m_Plan.selectorOkFirst ? "OK-before-choosing, " : "")
                     .arg(m_Plan.selectorOk ? "click Demo, OK" : "Cancel");
    const State before = Capture();
    m_SelectorAccepted = false;
    if (!Trigger(ID_SAVE_TRACK))
        return Fail("Save Track... is disabled");
    // The selector runs modally inside Trigger, so it has been answered by the time Trigger
    // returns.
    if (Seen("selector") != 1)
        return Fail("Save Track... did not show the Track Selector once");
    const State after = Capture();
    if (!m_SelectorAccepted) {
        if (after.disk != before.disk)
            return Fail("a cancelled Save Track... wrote the files");
        return true;
    }
    // Tells CheckStep this is a save point, even when the files already held the same bytes.
    m_Saved = true;
    // After a save, the files must hold exactly the data and no "*" may show.
    if (after.disk != after.bytes)
        return Fail("after Save Track... the files differ from the data");
    if (after.marked)
        return Fail("after Save Track... the titles still show *");
    return true;
}

bool CSession::DoTreeEdit()
{
    CZelkaEditorDoc* doc = TrackDoc();
    // 0 to 44 and 90 to 99 pick a model; 45 to 59 a physical point; 60 to 79 an AI line point; 80
    // to 89 a boundary point. A keep choice falls through to the next kind when its list is empty.
    const int what = m_Random.Int(0, 99);
    // The entry to double-click: a path of entries from the document's entry.
    std::vector<std::function<bool(TreeEntry)>> path;
    TreeEntry top = 0;
    const CVertex* point = nullptr;
    bool block = false;
    // Matches an entry by the object it stands for.
    auto data = [this](const CDisplayItem* item) {
        return [this, item](TreeEntry e) { return Tree().GetEntryData(e) == item; };
    };
    // Matches an entry by the start of its text, or by text found anywhere in it.
    auto text = [this](const std::string& part, bool prefix) {
        return [this, part, prefix](TreeEntry e) {
            const std::string t = Tree().GetText(e);
            return prefix ? t.rfind(part, 0) == 0 : t.find(part) != std::string::npos;
        };
    };
    QString name;
    if (what < 45 || what >= 90) {
        // A model: a point of one of its sub-objects, or an object info block.
        std::vector<int> models;
        // Only models with sub-objects can give a point or a block.
        for (int m = 0; m < doc->m_Track->GetModelCount(); ++m)
            if (doc->m_Track->GetModel(m)->m_SubObjects.GetCount() > 0)
                models.push_back(m);
        if (models.empty())
            return Fail("the track has no model with sub-objects");
        const int m = models[static_cast<std::size_t>(m_Random.Index(models.size()))];
        const CM3d* model = doc->m_Track->GetModel(m);
        top = doc->m_Track->GetTreeEntry();
        path.push_back(data(model));
        // A block only when the model has some; otherwise 90 to 99 also edits a sub-object point.
        if (what >= 90 && model->m_Blocks.GetCount() > 0) {
            const int b = m_Random.Int(0, model->m_Blocks.GetCount() - 1);
            // The heading that starts with "Object Info " but is not the "Object Info As Tree"
            // one.
            path.push_back([this](TreeEntry e) {
                const std::string t = Tree().GetText(e);
                return t.rfind("Object Info ", 0) == 0 && t.rfind("Object Info As Tree", 0) != 0;
            });
            path.push_back(data(model->m_Blocks.At<CM3dInfo>(b)));
            block = true;
            name = QString("model %1 object info block %2").arg(m).arg(b);
        } else {
            const int s = m_Random.Int(0, model->m_SubObjects.GetCount() - 1);
            const CM3dSubObject* sub = model->m_SubObjects.At<CM3dSubObject>(s);
            if (sub->m_Vertices.GetCount() == 0) {
                m_Current += "Tree: (sub-object without points, nothing done)";
                return true;
            }
            const int v = m_Random.Int(0, sub->m_Vertices.GetCount() - 1);
            point = sub->m_Vertices.At<CVertex>(v);
            path.push_back(data(sub));
            // The heading under a sub-object that holds its points.
            path.push_back([this](TreeEntry e) { return Tree().GetText(e) == "Points"; });
            path.push_back(data(point));
            name = QString("model %1 sub-object %2 point %3").arg(m).arg(s).arg(v);
        }
    } else {
        const CBfpKeep* keep = doc->m_Keep.get();
        top = keep->GetTreeEntry();
        if (what < 60 && keep->m_Points.GetCount() > 0) {
            const int i = m_Random.Int(0, keep->m_Points.GetCount() - 1);
            point = keep->m_Points.At<CVertex>(i);
            // From the keep file's entry down through two headings, found by their text, to the
            // point.
            path = {text("Possibly Physical Data", false), text("Point Data size=", true), data(point)};
            name = QString("keep physical point %1").arg(i);
        } else if (what < 80 && keep->m_Lines.GetCount() > 0) {
            // Only the first five AI lines. Example: with 7 lines l is 0 to 4; with 3 lines it is
            // 0 to 2.
            const int l = m_Random.Int(0, std::min(4, keep->m_Lines.GetCount() - 1));
            const CWall* line = keep->m_Lines.At<CWall>(l);
            if (line->m_Points.GetCount() == 0) {
                m_Current += "Tree: (empty AI line, nothing done)";
                return true;
            }
            const int i = m_Random.Int(0, line->m_Points.GetCount() - 1);
            point = line->m_Points.At<CVertex>(i);
            path = {text("AI Datasize", false), data(line), data(point)};
            name = QString("keep AI line %1 point %2").arg(l).arg(i);
        } else if (keep->m_Walls.GetCount() > 0 && keep->m_Walls.At<CWall>(0)->m_Points.GetCount() > 0) {
            const CWall* wall = keep->m_Walls.At<CWall>(0);
            const int i = m_Random.Int(0, wall->m_Points.GetCount() - 1);
            point = wall->m_Points.At<CVertex>(i);
            path = {text("Boundary Data", false), data(wall), data(point)};
            name = QString("keep boundary point %1").arg(i);
        } else {
            m_Current += "Tree: (no keep point of that kind, nothing done)";
            return true;
        }
    }
    // Draws the editor answers before the tree is touched.
    const QString editor = PlanEditorValues();
    m_Current += QString("Tree: open the branches to %1 in the tree, double-click it; editor: %2").arg(name, editor);
    const State before = Capture();
    TreeEntry entry = top;
    if (!entry)
        return Fail("the document has no tree entry for " + name);
    // Each entry on the way is opened in the view before its child is looked up.
    for (const auto& step : path) {
        if (!ExpandInView(entry))
            return Fail(QString("could not open the tree entry \"%1\" on the way to %2")
                            .arg(Text(Tree().GetText(entry)), name));
        entry = ChildWhere(entry, step);
        if (!entry)
            return Fail("the tree has no entry on the way to " + name);
    }
    m_EditorAccepted = false;
    if (!DoubleClickInView(entry))
        return Fail("the entry of " + name + " cannot be reached in the tree view");
    Settle();
    // The tree opens the block editor for a block and the plain point editor for a point; exactly
    // one must open.
    const int editors = Seen(block ? "block editor" : "edit point");
    if (editors != 1)
        return Fail(QString("double-clicking %1 opened %2 editor(s)").arg(name).arg(editors));
    const State after = Capture();
    if (block) {
        // For a block only a Cancel is checked here. An accepted block edit is checked by
        // CheckStep's history and title checks.
        if (!m_EditorAccepted && after.bytes != before.bytes)
            return Fail("a cancelled block editor changed the data");
        return true;
    }
    // The editor must have shown the point's coordinates from before the step, exactly.
    const XYZ was = *before.points.Find(point);
    if (m_EditorShown[0] != was.x || m_EditorShown[1] != was.y || m_EditorShown[2] != was.z)
        return Fail("the point editor did not show the point's coordinates");
    return CheckEditorResult(point, before, after);
}

QMessageBox::StandardButton CSession::ChooseSaveAnswer()
{
    // The one-history session answers Cancel without drawing, so its draws differ from the other
    // session's.
    if (m_OneHistory)
        return QMessageBox::Cancel;
    // Save, Discard and Cancel each with one chance in three.
    const int roll = m_Random.Int(0, 2);
    return roll == 0 ? QMessageBox::Save : roll == 1 ? QMessageBox::Discard : QMessageBox::Cancel;
}

QString CSession::PlanEditorValues()
{
    QStringList parts;
    const char* axis[3] = {"X", "Y", "Z"};
    for (int i = 0; i < 3; ++i) {
        // Each axis is changed with a chance of 45 in 100.
        if (m_Random.Chance(45)) {
            // At least 2 away from the value: the point really moves, also
            // in the file's fixed-point units.
            int d = m_Random.Int(2, 40);
            if (m_Random.Chance(50))
                d = -d;
            // Example: d = -2 with frac 0.75 gives delta -1.25; a field showing 12.0 is then typed
            // as 10.75.
            const double frac = 0.25 * m_Random.Int(0, 3);
            m_Plan.delta[i] = d + frac;
            parts << QString("%1 %2%3").arg(axis[i], d > 0 ? "+" : "").arg(d + frac);
        }
    }
    // The field index is drawn only when the chance hits.
    m_Plan.badField = m_Random.Chance(6) ? m_Random.Int(0, 2) : -1;
    m_Plan.makeViewCenter = m_Random.Chance(10);
    m_Plan.editorOk = m_Random.Chance(75);
    QString t = parts.isEmpty() ? QString("no field changed") : parts.join(", ");
    if (m_Plan.badField >= 0)
        t = QString("bad text into %1 and OK first, then ").arg(axis[m_Plan.badField]) + t;
    if (m_Plan.makeViewCenter)
        t += ", Make View Center";
    t += m_Plan.editorOk ? ", OK" : ", Cancel";
    return t;
}

bool CSession::DoPick3D()
{
    CZelkaEditorDoc* doc = TrackDoc();
    if (!ActivateTrack3D()) {
        m_Current += "3D: (no 3D window of the track, nothing done)";
        return true;
    }
    // Activate made a 3D view of the track the active one.
    auto* view = qobject_cast<CZelkaEditorView*>(Frame().ActiveView());
    // A point the picking could choose, projected as the view draws it; or
    // anywhere in the view.
    struct Candidate {
        const CVertex* p;
        double ox, oy, oz;
    };
    std::vector<Candidate> candidates;
    const CBfpKeep& keep = *doc->m_Keep;
    // Physical points up to m_PointCount, and no more than the list holds.
    if (keep.m_ShowHeightMap)
        for (int i = 0; i < std::min(keep.m_PointCount, keep.m_Points.GetCount()); ++i)
            candidates.push_back({keep.m_Points.At<CVertex>(i), 0, 0, 0});
    if (keep.m_ShowWalls)
        if (const CWall* wall = keep.m_Walls.At<CWall>(0))
            for (int i = 0; i < wall->m_Points.GetCount(); ++i)
                candidates.push_back({wall->m_Points.At<CVertex>(i), 0, 0, 0});
    // The points of the first five AI lines.
    if (keep.m_ShowAI)
        for (int l = 0; l < 5; ++l)
            if (const CWall* line = keep.m_Lines.At<CWall>(l))
                for (int i = 0; i < line->m_Points.GetCount(); ++i)
                    candidates.push_back({line->m_Points.At<CVertex>(i), 0, 0, 0});
    // Model vertices are drawn at their block's position, so the block's offset is added when they
    // are projected.
    for (int m = 0; m < doc->m_Track->GetModelCount(); ++m) {
        const CM3d* model = doc->m_Track->GetModel(m);
        if (!model->m_Visible)
            continue;
        for (int b = 0; b < model->m_Blocks.GetCount(); ++b) {
            const CM3dInfo* info = model->m_Blocks.At<CM3dInfo>(b);
            for (CM3dSubObject* sub : info->GetPlacedSubObjects())
                if (sub->m_Visible)
                    for (int v = 0; v < sub->m_Vertices.GetCount(); ++v)
                        candidates.push_back({sub->m_Vertices.At<CVertex>(v), double(info->GetX()),
                                              double(info->GetY()), double(info->GetZ())});
        }
    }
    // A random point is always drawn first, even when a candidate then replaces it, so the draws
    // stay in order.
    QPoint at = m_Random.In(view);
    QString where = "anywhere";
    if (!candidates.empty() && m_Random.Chance(80)) {
        const Candidate& c = candidates[static_cast<std::size_t>(m_Random.Index(candidates.size()))];
        // A camera for the view's current size, as the view would draw with.
        const CCamera camera = view->MakeCamera(view->width(), view->height());
        double wx = 0, wy = 0;
        if (camera.Project(c.p->m_X + c.ox, c.p->m_Y + c.oy, c.p->m_Z + c.oz, wx, wy)) {
            // The projection counts y from the bottom. Example: height 600 with wy 150 gives
            // widget y 450.
            const QPoint p(static_cast<int>(wx), view->height() - static_cast<int>(wy));
            // A point projected into the 2-pixel margin or off the view keeps the random position.
            if (view->rect().adjusted(2, 2, -2, -2).contains(p)) {
                at = p;
                where = "on a point";
            }
        }
    }
    const bool edit = m_Random.Chance(75);
    const QString editor = edit ? PlanEditorValues() : QString();
    m_Current += QString("3D: Ctrl+click at (%1,%2) %3%4")
                     .arg(at.x())
                     .arg(at.y())
                     .arg(where)
                     .arg(edit ? ", double-click there; editor: " + editor : QString());
    const State before = Capture();
    // The Ctrl+click selects; the selected point is read straight after it.
    QTest::mouseClick(view, Qt::LeftButton, Qt::ControlModifier, at);
    const CVertex* picked = doc->m_SelectedPoint;
    // With points on show, a Ctrl+click anywhere must pick one of them.
    if (!candidates.empty() && !picked)
        return Fail("a Ctrl+click with points on show picked nothing");
    if (!edit)
        return true;
    m_EditorAccepted = false;
    // A plain double-click at the same place opens the Points Editor for the picked point.
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, at);
    Settle();
    // One Points Editor with a point picked, none without.
    if (Seen("points editor") != (picked ? 1 : 0))
        return Fail(QString("the double-click opened %1 Points Editor(s) with %2 point selected")
                        .arg(Seen("points editor"))
                        .arg(picked ? "a" : "no"));
    if (!picked)
        return true;
    const XYZ was = before.points.Find(picked) ? *before.points.Find(picked) : XYZ{};
    if (m_EditorShown[0] != was.x || m_EditorShown[1] != was.y || m_EditorShown[2] != was.z)
        return Fail("the Points Editor did not show the picked point's coordinates");
    // The modal editor took the mouse's release, so the view must not stay in its dragging state.
    if (view->m_LeftButtonDown)
        return Fail("after the Points Editor the 3D view still drags");
    return CheckEditorResult(picked, before, Capture());
}

CZelkaEditor2DView* CSession::PlanView()
{
    // Finds a plan view of the track, opening one if needed; null when none can be brought to the
    // front.
    CZelkaEditorDoc* doc = TrackDoc();
    auto planOf = [doc](CChildFrame* c) {
        auto* v = qobject_cast<CZelkaEditor2DView*>(c->View());
        return v && v->Document() == doc;
    };
    bool have = false;
    for (CChildFrame* c : Windows())
        have = have || planOf(c);
    // Opens a plan view when there is none, and now and then even when there is, unless four
    // windows are already open.
    if (!have || m_Random.Chance(5)) {
        // "2D View" from one of the track's windows.
        if (Windows().size() >= 4 && have) {
            // enough windows already
        } else {
            if (!ActivateTrackWindow())
                return nullptr;
            m_Current += " [2D View]";
            if (!Trigger(ID_2D_VIEW)) {
                // A failure here also makes the result null; the callers tell the two cases apart
                // by m_Failure.
                Fail("\"2D View\" is disabled with the track in front");
                return nullptr;
            }
            Settle();
        }
    }
    if (!Activate(planOf))
        return nullptr;
    auto* view = qobject_cast<CZelkaEditor2DView*>(Frame().ActiveView());
    // A plan view that is not exposed only warns; the step goes on.
    if (view && !QTest::qWaitForWindowExposed(view))
        qWarning("plan view not exposed");
    return view;
}

bool CSession::DoPlanDrag()
{
    CZelkaEditorDoc* doc = TrackDoc();
    m_Current += "2D drag:";
    CZelkaEditor2DView* view = PlanView();
    // PlanView's own failure ends the step.
    if (!m_Failure.isEmpty())
        return false;
    if (!view) {
        m_Current += " (no plan view, nothing done)";
        return true;
    }
    // The tool without support must say so in exactly one message.
    if (m_Random.Chance(4)) {
        m_Current += " [unsupported tool button]";
        Trigger(ID_2D_TOOL_2);
        if (Seen("message") != 1)
            return Fail("the unsupported tool button did not say so");
    }
    const ToolKind tool = kTools[m_Random.Int(0, 5)];
    if (!Trigger(tool.id))
        return Fail(QString("the %1 tool is disabled in the plan view").arg(tool.name));
    QWidget* viewport = view->viewport();
    const std::vector<const CVertex*> candidates = ToolCandidates(*doc, tool.id);
    QPoint press = m_Random.In(viewport);
    if (!candidates.empty() && m_Random.Chance(75)) {
        const CVertex* p = candidates[static_cast<std::size_t>(m_Random.Index(candidates.size()))];
        // The plan's logical y runs the other way. Example: m_X0 500, m_Y0 300 and a point at (20,
        // 40) give logical (520, 260), then converted to device pixels.
        const QPoint d =
            view->LogicalToDevice(QPoint(static_cast<int>(doc->m_X0 + p->m_X), static_cast<int>(doc->m_Y0 - p->m_Y)));
        // A point outside the viewport, minus a 1-pixel margin, keeps the random press.
        if (viewport->rect().adjusted(1, 1, -1, -1).contains(d))
            press = d;
    }
    std::vector<QPoint> moves;
    // One to four moves, each up to 60 pixels in each direction, kept inside the viewport.
    const int n = m_Random.Int(1, 4);
    QPoint at = press;
    for (int i = 0; i < n; ++i) {
        at += QPoint(m_Random.Int(-60, 60), m_Random.Int(-60, 60));
        at.setX(std::clamp(at.x(), 1, viewport->width() - 2));
        at.setY(std::clamp(at.y(), 1, viewport->height() - 2));
        moves.push_back(at);
    }
    QStringList path;
    for (const QPoint& m : moves)
        path << QString("(%1,%2)").arg(m.x()).arg(m.y());
    m_Current += QString(" tool %1 (%2 points on show), press at (%3,%4), move to %5, release")
                     .arg(tool.name)
                     .arg(candidates.size())
                     .arg(press.x())
                     .arg(press.y())
                     .arg(path.join(" "));
    const State before = Capture();
    const QPoint logicalPress = view->DeviceToLogical(press);
    // The press converted back to track coordinates. Example: logical (520, 260) gives (20, 40)
    // with the origin above. The tool must select the nearest candidate.
    const CVertex* expected = Nearest(candidates, logicalPress.x() - doc->m_X0, doc->m_Y0 - logicalPress.y());
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, press);
    if (expected && doc->m_SelectedPoint != expected)
        return Fail("the press did not select the nearest point of the tool's kind");
    QPoint last = view->DeviceToLogical(press);
    bool left = false;
    for (const QPoint& m : moves) {
        last = view->DeviceToLogical(m);
        // True once any move reaches a logical position other than the press's. Without such a
        // move, the point's position is not checked.
        left = left || last != logicalPress;
        // A move with the left button held, sent directly, since it is the buttons held, not the
        // event's own button, that marks a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(m), QPointF(viewport->mapToGlobal(m)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    }
    // Released where the last move ended.
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, moves.back());
    Settle();
    const State after = Capture();
    const std::set<const CVertex*> changed = CPoints::Changed(before.points, after.points);
    // With no point of the tool on show, the drag must change nothing.
    if (!expected) {
        if (!changed.empty() || after.bytes != before.bytes)
            return Fail(QString("a drag with the %1 tool, whose points are not on show, moved %2 point(s)")
                            .arg(tool.name)
                            .arg(changed.size()));
        return true;
    }
    // Only the point the press selected may move.
    for (const CVertex* p : changed)
        if (p != expected)
            return Fail("a drag moved a point other than the one its press selected");
    if (left) {
        const XYZ now = *after.points.Find(expected);
        const XYZ was = *before.points.Find(expected);
        // The point must end exactly where the last move put it, with its height unchanged.
        // Example: last logical (530, 250) with the origin above gives (30, 50).
        if (now.x != last.x() - doc->m_X0 || now.y != doc->m_Y0 - last.y() || now.z != was.z)
            return Fail("the dragged point is not where the mouse let it go");
    }
    return true;
}

bool CSession::DoPlanDoubleClick()
{
    CZelkaEditorDoc* doc = TrackDoc();
    m_Current += "2D double-click:";
    CZelkaEditor2DView* view = PlanView();
    if (!m_Failure.isEmpty())
        return false;
    if (!view) {
        m_Current += " (no plan view, nothing done)";
        return true;
    }
    // The double-click lands at a random place; the tool's nearest point is expected wherever that
    // is.
    const ToolKind tool = kTools[m_Random.Int(0, 5)];
    if (!Trigger(tool.id))
        return Fail(QString("the %1 tool is disabled in the plan view").arg(tool.name));
    QWidget* viewport = view->viewport();
    const QPoint at = m_Random.In(viewport);
    // Drawn before the double-click, like the other editor steps.
    const QString editor = PlanEditorValues();
    const std::vector<const CVertex*> candidates = ToolCandidates(*doc, tool.id);
    m_Current += QString(" tool %1 (%2 points on show), double-click at (%3,%4); editor: %5")
                     .arg(tool.name)
                     .arg(candidates.size())
                     .arg(at.x())
                     .arg(at.y())
                     .arg(editor);
    const State before = Capture();
    const QPoint logical = view->DeviceToLogical(at);
    // Nearest ignores distance limits, so a point is expected whenever the tool has any on show.
    const CVertex* expected = Nearest(candidates, logical.x() - doc->m_X0, doc->m_Y0 - logical.y());
    m_EditorAccepted = false;
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at);
    Settle();
    const int editors = Seen("points editor");
    // One Points Editor with a point of the tool on show, none without.
    if (editors != (expected ? 1 : 0))
        return Fail(QString("the double-click opened %1 Points Editor(s) with %2 point of the tool on show")
                        .arg(editors)
                        .arg(expected ? "a" : "no"));
    if (!expected)
        return true;
    const XYZ was = *before.points.Find(expected);
    if (m_EditorShown[0] != was.x || m_EditorShown[1] != was.y || m_EditorShown[2] != was.z)
        return Fail("the Points Editor did not show the point nearest to the double-click");
    return CheckEditorResult(expected, before, Capture());
}

bool CSession::DoAISections()
{
    CZelkaEditorDoc* doc = TrackDoc();
    if (!ActivateTrackWindow())
        return Fail("no window of the track");
    const int sections = doc->m_Keep->GetAISectionCount();
    const int items = doc->m_Keep->m_AIItems.GetCount();
    // Removing is offered only above 12 sections, with even odds.
    const bool remove = sections > 12 && m_Random.Chance(50);
    // The dialog's own values: 0 to 10 to remove, 0 and 0 to add.
    int from = 0, to = remove ? 10 : 0;
    // With the defaults, the fields are left as the dialog fills them.
    const bool defaults = m_Random.Chance(8);
    if (!defaults) {
        if (remove) {
            // Removal bounds may pass the end or be reversed, to test the command's limits.
            from = m_Random.Int(0, sections + 2);
            to = from + m_Random.Int(-1, 3);
        } else {
            // Adding may start at -1 or at the end, and add -1 to 4 sections.
            from = m_Random.Int(-1, sections);
            to = m_Random.Int(-1, 4);
        }
        m_Plan.from = QString::number(from);
        m_Plan.to = QString::number(to);
    }
    m_Plan.fromToBadFirst = m_Random.Chance(6);
    m_Plan.fromToOk = m_Random.Chance(85);
    m_Current += QString("%1: From/To %2 %3 to %4, %5")
                     .arg(remove ? "Remove AI Sections..." : "Add AI Sections")
                     .arg(m_Plan.fromToBadFirst ? "\"3x\" and OK first, then" : "")
                     .arg(from)
                     .arg(to)
                     .arg(m_Plan.fromToOk ? "OK" : "Cancel");
    const State before = Capture();
    if (!Trigger(remove ? ID_REMOVE_AI_SECTIONS : ID_ADD_AI_SECTIONS))
        return Fail("the AI sections command is disabled");
    Settle();
    if (Seen("from/to") != 1)
        return Fail("the From/To Selection did not open once");
    const State after = Capture();
    // Example: remove with 20 sections, from 18 to 21, removes 19 - 18 + 1 = 2 and leaves 18. Add
    // with 15 sections, from 3 and to 2, gives 17. A negative from, or a to of 0 or less, changes
    // nothing.
    int want = sections;
    if (m_Plan.fromToOk) {
        if (remove && from <= to && from < sections)
            want = sections - (std::min(to, sections - 1) - from + 1);
        else if (!remove && from >= 0 && from < sections && to > 0)
            want = sections + to;
    }
    const CBfpKeep& keep = *doc->m_Keep;
    if (keep.GetAISectionCount() != want)
        return Fail(QString("%1 AI sections after the command, expected %2").arg(keep.GetAISectionCount()).arg(want));
    // Each of the first five AI lines must have one point per section.
    for (int l = 0; l < 5; ++l)
        if (const CWall* line = keep.m_Lines.At<CWall>(l))
            if (line->GetCount() != want)
                return Fail(
                    QString("AI line %1 has %2 points, the other lines %3").arg(l).arg(line->GetCount()).arg(want));
    // AI items are checked only when there was one per section to begin with.
    if (items == sections && keep.m_AIItems.GetCount() != want)
        return Fail(QString("%1 AI items for %2 AI sections").arg(keep.m_AIItems.GetCount()).arg(want));
    // A Cancel must leave the bytes exactly as they were.
    if (!m_Plan.fromToOk && after.bytes != before.bytes)
        return Fail("a cancelled From/To Selection changed the data");
    return true;
}

bool CSession::DoUndoRedo()
{
    // Sometimes the window in front is not the track's, so Undo may act on another window's
    // document.
    if (m_Random.Chance(70))
        ActivateTrackWindow();
    else
        ActivateSomeWindow();
    const bool undo = m_Random.Chance(60);
    // 0 uses the Edit menu; 1 the main keys, Ctrl+Z or Ctrl+Y; 2 the other keys, Alt+Backspace or
    // Ctrl+Shift+Z.
    const int how = m_Random.Int(0, 2);
    bool viaKeys = false;
    if (how > 0) {
        const bool alternative = how == 2;
        const int key = undo ? (alternative ? Qt::Key_Backspace : Qt::Key_Z) : (alternative ? Qt::Key_Z : Qt::Key_Y);
        const Qt::KeyboardModifiers mods =
            undo ? (alternative ? Qt::AltModifier : Qt::ControlModifier)
                 : (alternative ? (Qt::ControlModifier | Qt::ShiftModifier) : Qt::ControlModifier);
        // When no window of the program is active, the keys are not pressed and the menu is used
        // instead.
        viaKeys = Keys(key, mods);
        m_Current += QString("%1 by %2")
                         .arg(undo ? "Undo" : "Redo", viaKeys ? QKeySequence(key | mods).toString()
                                                              : QString("the Edit menu (no active window for keys)"));
    } else {
        m_Current += QString("%1 from the Edit menu").arg(undo ? "Undo" : "Redo");
    }
    if (!viaKeys)
        Trigger(undo ? ID_EDIT_UNDO : ID_EDIT_REDO);
    // Nothing is checked here; CheckStep compares the bytes with the history slot the step lands
    // on.
    return true;
}

bool CSession::DoNewWindow()
{
    // New windows stop at four, which keeps each frame cheap.
    if (Windows().size() >= 4) {
        m_Current += "New Window: (enough windows, nothing done)";
        return true;
    }
    ActivateSomeWindow();
    CDocument* doc = Frame().ActiveDocument();
    // The view count before the command, to check it grows by exactly one.
    const int views = doc ? static_cast<int>(doc->GetViews().size()) : 0;
    m_Current += "Window > New Window";
    if (!Trigger(ID_WINDOW_NEW))
        return Fail("New Window is disabled with a window in front");
    Settle();
    if (doc && doc->GetViews().size() != views + 1)
        return Fail("New Window did not open one more window of the document");
    return true;
}

bool CSession::DoCloseWindow()
{
    // Closes whichever window a few F6 presses leave in front.
    ActivateSomeWindow();
    CChildFrame* child = Frame().ActiveChild();
    if (!child)
        return Fail("no window in front to close");
    QPointer<CDocument> doc = child->Document();
    const bool track = doc.data() == TrackDoc();
    // Only closing a document's last window may ask about saving it.
    const bool last = doc->GetViews().size() == 1;
    const bool modified = doc->IsModified();
    // Drawn before closing, whether or not a question comes.
    m_Plan.saveAnswer = ChooseSaveAnswer();
    m_Current += QString("File > Close the window \"%1\"%2, question answer %3")
                     .arg(child->windowTitle(), last ? " (its document's last)" : "", ButtonName(m_Plan.saveAnswer));
    // The track's data and files before the close, for the checks after Cancel, Save or Discard.
    const TrackBytes bytes = track ? Capture().bytes : TrackBytes{};
    const TrackBytes disk = track ? Disk(*TrackDoc()) : TrackBytes{};
    const int windows = static_cast<int>(Windows().size());
    if (!Trigger(ID_FILE_CLOSE))
        return Fail("File > Close is disabled with a window in front");
    Settle();
    const int asked = Seen("save question");
    // Exactly one question for the last window of a modified document, none otherwise.
    if (asked != (last && modified ? 1 : 0))
        return Fail(QString("closing the %1 window of a %2 document asked %3 time(s)")
                        .arg(last ? "last" : "not last", modified ? "modified" : "unmodified")
                        .arg(asked));
    // Cancel to the question must keep the window, the document and the track's data and files.
    const bool stays = last && modified && m_Plan.saveAnswer == QMessageBox::Cancel;
    if (stays) {
        if (!doc || Windows().size() != windows)
            return Fail("Cancel to the question did not keep the window");
        if (track && (Capture().bytes != bytes || Disk(*TrackDoc()) != disk))
            return Fail("Cancel to the question changed the track");
        return true;
    }
    if (Windows().size() != windows - 1)
        return Fail("the window did not close");
    if (last && doc)
        return Fail("the document stayed after its last window closed");
    if (!last && !doc)
        return Fail("the document went although it has windows left");
    // The document is gone, so its files are read from the game's paths.
    if (track && last) {
        const QString path = QString::fromStdString(CSynthGame::TrackFile(m_Game.toStdString(), kTrack));
        const QString keep = QString::fromStdString(CSynthGame::KeepFile(m_Game.toStdString(), kTrack));
        const TrackBytes now{ReadFile(path), ReadFile(keep)};
        if (modified && m_Plan.saveAnswer == QMessageBox::Save && now != bytes)
            return Fail("Save to the question did not write the track's data to its files");
        if ((!modified || m_Plan.saveAnswer == QMessageBox::Discard) && now != disk)
            return Fail("the track's files changed although nothing was saved");
    }
    return true;
}

bool CSession::TreeContextCommand(const QString& actionText)
{
    // Without a track there is no keep entry, and nothing is done.
    CZelkaEditorDoc* doc = TrackDoc();
    if (!doc)
        return true;
    const TreeEntry keep = doc->m_Keep->GetTreeEntry();
    bool ok = false;
    const QPoint p = RowPoint(keep, ok);
    if (!ok)
        return Fail("the keep file's entry cannot be reached in the tree view");
    QWidget* viewport = Bar().TreeView()->viewport();
    // The row is clicked first, so the menu opens for this entry.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, p);
    bool clicked = false;
    // The menu runs its own loop: its item is clicked from inside it.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* a : menu->actions())
            if (ShownText(a->text()) == actionText) {
                QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(a).center());
                clicked = true;
                break;
            }
        // An item that is not found closes the menu, so its loop ends and the step reports the
        // miss.
        if (!clicked)
            menu->close();
    });
    // The event carries the row's position in the viewport and on the screen, as a right click
    // would.
    QContextMenuEvent event(QContextMenuEvent::Mouse, p, viewport->mapToGlobal(p));
    QApplication::sendEvent(viewport, &event);
    Settle();
    if (!clicked)
        return Fail(QString("the keep file's context menu has no \"%1\"").arg(actionText));
    return true;
}

bool CSession::DoViewCommand()
{
    struct Command {
        int id;
        const char* name;
    };
    // An id of 0 stands for the tree's context menu item and -1 for a rotating drag in the 3D
    // view; every other entry is a command.
    static const Command commands[] = {
        {ID_FILL_POLYGONS, "Fill Polygons"},
        {ID_SHOW_POINTS, "Show Points"},
        {ID_SHOW_GRID, "Show Grid"},
        {ID_ZOOM_IN, "Zoom In"},
        {ID_ZOOM_OUT, "Zoom Out"},
        {ID_ZOOM_RESET, "Zoom Reset"},
        {ID_VIEW_HEIGHT_MAP, "Show Physical Height Map"},
        {ID_VIEW_KEEP_WALLS, "Show Keep File Walls"},
        {ID_VIEW_RACING_LINE, "Racing Line"},
        {ID_VIEW_TRACK_SIDES_AI, "View Track Sides AI"},
        {ID_VIEW_SCENERY, "View Scenery"},
        {ID_VIEW_TRACK, "View Track"},
        {ID_HIDE_ALL_SUBFILES, "Hide All SubFiles"},
        {ID_SHOW_ALL_SUBFILES, "Show All SubFiles"},
        {ID_SHOW_NUMBERS, "Show Numbers"},
        {ID_DISTANCE_LEVEL2, "Distance Level 2"},
        {ID_DISTANCE_LEVEL1, "Distance Level 1"},
        {ID_NEXT_PANE, "Next Pane"},
        {0, "tree: Show/Hide Road & Car AI"},
        {-1, "3D: drag to rotate"},
    };
    ActivateSomeWindow();
    const Command& c = commands[m_Random.Index(std::size(commands))];
    m_Current += QString("View: %1").arg(c.name);
    if (c.id == 0)
        return TreeContextCommand("Show/Hide Road & Car AI");
    if (c.id == -1) {
        auto* view = qobject_cast<CZelkaEditorView*>(Frame().ActiveView());
        if (!view) {
            m_Current += " (no 3D view in front, nothing done)";
            return true;
        }
        // A short drag with the left button, which rotates the 3D view without touching the data.
        const QPoint from(m_Random.Int(10, view->width() - 10), m_Random.Int(10, view->height() - 10));
        const QPoint to = from + QPoint(m_Random.Int(-30, 30), m_Random.Int(-30, 30));
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(view->mapToGlobal(to)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(view, &move);
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, to);
        return true;
    }
    // A disabled command is only noted in the log, not failed.
    if (!Trigger(c.id))
        m_Current += " (disabled)";
    return true;
}

bool CSession::DoAutosave()
{
    CZelkaEditorDoc* doc = TrackDoc();
    CAutosave* autosave = m_Env.App().Autosave();
    CRecoveryFolder* folder = m_Env.App().Recovery();
    if (!doc || !autosave || !folder)
        return Fail("the editor has no autosave");
    m_Current += "autosave now";
    const bool modified = doc->IsModified();
    // Forces an autosave of the track now, without waiting for a timer.
    if (!autosave->SaveNow(doc))
        return Fail("the autosave failed");
    CRecoveryFolder::Document saved;
    // Looks up the recovery data under the document's key.
    const bool held = folder->Own(autosave->KeyOf(doc).toStdString(), saved);
    // An unmodified track must leave nothing to recover.
    if (!modified)
        return held ? Fail("a track without unsaved changes has recovery data") : true;
    if (!held)
        return Fail("a modified track has no recovery data after an autosave");
    // A crash now, and Recover at the next start, would open the track with
    // exactly its data as they are.
    std::vector<std::vector<std::uint8_t>> data;
    std::string why;
    // Reading the data back must succeed; why gives the reason when it does not.
    if (!CRecoveryFolder::ReadBack(saved, data, &why))
        return Fail(QString("the recovery data cannot be read back: %1").arg(Text(why)));
    // The recovery data must hold one entry per file the document saves, in the same order, with
    // equal bytes and the same original path.
    const std::vector<CDocument::FileData> files = doc->FilesToSave();
    if (data.size() != files.size())
        return Fail("the recovery data hold another set of files than the track saves");
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (data[i] != files[i].bytes)
            return Fail(QString("the recovered %1 would differ from the track's data").arg(Text(files[i].role)));
        if (saved.files[i].original != files[i].path)
            return Fail(QString("the recovery data stand for %1, not %2")
                            .arg(Text(saved.files[i].original), Text(files[i].path)));
    }
    return true;
}

bool CSession::DoOpenKeep()
{
    ActivateSomeWindow();
    // Eight times in ten the track's real keep file, otherwise a path that does not exist.
    const bool exists = m_Random.Chance(80);
    m_Plan.file = QString::fromStdString(CSynthGame::KeepFile(m_Game.toStdString(), kTrack));
    if (!exists)
        m_Plan.file = m_Game + "/Data/BigFiles/Data/Missing_Keep.bfp";
    m_Plan.fileOk = m_Random.Chance(85);
    const bool expand = m_Random.Chance(50);
    m_Current += QString("File > Open Keep File: type %1, %2%3")
                     .arg(exists ? "the track's keep file" : "a file that does not exist",
                          m_Plan.fileOk ? "Open" : "Cancel", expand ? ", open its branches in the tree" : "");
    const TreeEntry root = Tree().GetRootEntry();
    // The root's child count before the command; a successful open adds exactly one.
    const int entries = Tree().GetChildCount(root);
    if (!Trigger(ID_OPEN_KEEP_FILE))
        return Fail("Open Keep File is disabled");
    Settle();
    if (Seen("file") != 1)
        return Fail("Open Keep File did not show the file dialog once");
    const int added = Tree().GetChildCount(root) - entries;
    // One new entry only for an existing file opened with Open; none for a missing file or Cancel.
    if (added != (exists && m_Plan.fileOk ? 1 : 0))
        return Fail(QString("Open Keep File added %1 entries under the tree's root").arg(added));
    if (!added)
        return true;
    // Shown in the tree only: no document, no window.
    const TreeEntry entry = Tree().GetChild(root, Tree().GetChildCount(root) - 1);
    if (m_Env.App().DocumentOfEntry(entry))
        return Fail("a keep file opened alone belongs to a document");
    // Opening its branches and AI lines must work without a document behind the entry.
    if (expand) {
        if (!ExpandInView(entry))
            return Fail("could not open the branches of the keep file opened alone");
        const TreeEntry lines = ChildWhere(
            entry, [this](TreeEntry e) { return Tree().GetText(e).find("AI Datasize") != std::string::npos; });
        if (!lines || !ExpandInView(lines))
            return Fail("could not open the AI lines of the keep file opened alone");
    }
    return true;
}

bool CSession::Finish()
{
    // Clears the last step's records, as Step does.
    m_Saved = false;
    m_Seen.clear();
    m_Problems.clear();
    m_Plan = Plan{};
    m_Current = "End: ";
    // If the session ended with the track closed, it is opened again first, and that opening
    // starts a new history.
    if (!TrackDoc()) {
        State before = Capture();
        if (!DoOpen(true))
            return false;
        Settle();
        m_Log << m_Current;
        if (!CheckStep(Kind::Open, before, Capture()))
            return false;
    }
    CZelkaEditorDoc* doc = TrackDoc();
    if (!doc)
        return Fail("the track could not be opened");
    if (!ActivateTrackWindow())
        return Fail("no window of the track");
    // Everything undone from the Edit menu, one step at a time.
    int undone = 0;
    // Undoes one step at a time from the Edit menu. The cap only stops a history that never runs
    // out.
    while (doc->Commands().CanUndo() && undone < 100000) {
        m_Seen.clear();
        m_Current = QString("End: Undo #%1 from the Edit menu").arg(++undone);
        State before = Capture();
        if (!Trigger(ID_EDIT_UNDO))
            return Fail("Undo is disabled while there are steps to undo");
        Settle();
        // Each Undo is checked against the history slot it lands on.
        if (!CheckStep(Kind::UndoRedo, before, Capture()))
            return false;
    }
    m_Log << QString("End: %1 Undo(s) from the Edit menu").arg(undone);
    const State start = Capture();
    // Slot 0 holds the bytes the track was opened with, so after undoing everything the data must
    // equal it.
    if (m_History.empty() || !m_History.front() || start.bytes != *m_History.front())
        return Fail("undoing everything did not give the data the track was opened with");
    m_Current = "End: ";
    m_Plan = Plan{};
    m_Seen.clear();
    // Sure: the selector is answered with the track and OK.
    if (!DoSave(true))
        return false;
    m_Log << m_Current;
    const State saved = Capture();
    // The files must now hold exactly the bytes of slot 0.
    if (saved.disk != *m_History.front())
        return Fail("after undoing everything and saving, the files differ from the track as it was opened");
    // The saving session may have reopened the track after saving changed data, so its slot 0 need
    // not be the original bytes.
    const bool original = saved.disk == m_Original;
    // The one-history session never saved, so its files must be the ones the generator wrote.
    if (m_OneHistory && !original)
        return Fail("the track was never saved, yet its files differ from the original ones");
    m_Log << QString("End: the files hold the bytes the track was opened with%1")
                 .arg(original ? ", the original files' bytes"
                               : " (it was opened again after a save of changed data: not the original bytes)");
    // Every window closed: no entry is left under the tree's root.
    m_Plan.saveAnswer = QMessageBox::Discard;
    // At most 50 closes, in case a window refuses to go.
    int guard = 0;
    while (!Windows().isEmpty() && guard++ < 50) {
        Trigger(ID_FILE_CLOSE);
        Settle();
    }
    m_Current = "End: every window closed";
    m_Log << m_Current;
    // Closing every window must also close every document.
    if (!m_Env.App().Documents().empty())
        return Fail("documents are left after every window closed");
    // Only keep files opened alone stay in the tree.
    if (!CheckTree())
        return false;
    // Problems noted while answering the last dialogs still fail the session.
    return m_Problems.isEmpty() ? true : Fail(m_Problems.join("; "));
}
} // namespace

class EditorPropertyTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Without a display the OpenGL views cannot run, so the whole test is skipped.
        if (!CGuiTestEnv::HasDisplay())
            QSKIP("OpenGL views need a display (run under Xvfb)");
    }
    // Each row starts with cleared settings, so one session does not see the other's.
    void init() { CGuiTestEnv::ClearSettings(); }

    void randomSessionKeepsEveryEditSafe_data()
    {
        QTest::addColumn<bool>("oneHistory");
        // Both rows use the same seed, but different answers make their draws, and so their steps,
        // differ.
        QTest::newRow("saves and reopens") << false;
        QTest::newRow("one history, never saved") << true;
    }
    void randomSessionKeepsEveryEditSafe()
    {
        QFETCH(bool, oneHistory);
        bool ok = false;
        // Any value that does not parse as an unsigned number falls back to the default seed.
        std::uint32_t seed = qEnvironmentVariable("ZELKA_PROPERTY_SEED").toUInt(&ok);
        if (!ok)
            seed = kDefaultSeed;
        // Missing, unparsable or negative values fall back to the default step count; 0 runs only
        // Start and Finish.
        int steps = qEnvironmentVariableIntValue("ZELKA_PROPERTY_STEPS", &ok);
        if (!ok || steps < 0)
            steps = kDefaultSteps;
        QElapsedTimer clock;
        clock.start();
        CSession session(seed, steps, oneHistory);
        bool good = session.Start();
        // The steps stop at the first failure, and Finish runs only if all of them passed.
        for (int i = 1; good && i <= steps; ++i)
            good = session.Step(i);
        good = good && session.Finish();
        if (!good) {
            session.PrintReplay();
            QFAIL(qPrintable(session.Failure()));
        }
        if (qEnvironmentVariableIsSet("ZELKA_PROPERTY_LOG"))
            session.PrintSteps();
        qInfo("seed %u: %d steps in %.1f s", seed, steps, clock.elapsed() / 1000.0);
    }
};

int main(int argc, char** argv)
{
    // Settings are kept apart from the user's own before the application exists.
    CGuiTestEnv::IsolateSettings();
    // Qt requires this attribute before the QApplication is constructed, so all OpenGL contexts
    // can share resources.
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    EditorPropertyTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "EditorPropertyTest.moc"

// Undo and redo: the command stack's bookkeeping (save point, drags, groups,
// names) and the edit commands over the synthetic track, keep file and
// texture archive, checked byte for byte through saving.

#include "CAIItem.h"
#include "CAddAISectionsCommand.h"
#include "CBfa.h"
#include "CBfaImage.h"
#include "CBfp.h"
#include "CBfpKeep.h"
#include "CBlockEditCommand.h"
#include "CCommandStack.h"
#include "CCompoundCommand.h"
#include "CCopyBestLineCommand.h"
#include "CCoreServices.h"
#include "CEditCommands.h"
#include "CImportPPMCommand.h"
#include "CLookPointCommand.h"
#include "CM3d.h"
#include "CM3dInfo.h"
#include "CM3dSubObject.h"
#include "CMemorySettings.h"
#include "CMovePointCommand.h"
#include "CProximityEditCommand.h"
#include "CRemoveAISectionsCommand.h"
#include "CSynthImages.h"
#include "CSynthKeep.h"
#include "CSynthModels.h"
#include "CTestFiles.h"
#include "CVertex.h"
#include "CWall.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A command that adds a number to a counter; data or not.
class CAddCommand : public CCommand {
public:
    // Holds a reference to the counter, so the counter must outlive both the command and any stack
    // that keeps it. In the drag test, two adds with the same mergeId of 9 merge into one step.
    CAddCommand(int& value, int delta, bool data = true, int mergeId = 0)
        : CCommand("Add"), m_Value(value), m_Delta(delta), m_Data(data), m_MergeId(mergeId)
    {
    }
    // A delta of 0 reports no change. The stack then records no step and keeps its redo list, as
    // the first test shows.
    bool Do() override
    {
        if (m_Delta == 0)
            return false;
        m_Value += m_Delta;
        return true;
    }
    void Undo() override { m_Value -= m_Delta; }
    void Redo() override { m_Value += m_Delta; }
    // Passing false for data makes a step that leaves IsModified as it was.
    bool ChangesData() const override { return m_Data; }
    int GetMergeId() const override { return m_MergeId; }
    // Folds a later add into this one by summing the deltas, so a single Undo takes back both. The
    // later command is cast to CAddCommand, so it must be one.
    bool MergeWith(const CCommand& later) override
    {
        m_Delta += static_cast<const CAddCommand&>(later).m_Delta;
        return true;
    }

private:
    int& m_Value;
    int m_Delta;
    bool m_Data;
    int m_MergeId;
};

std::unique_ptr<CCommand> Add(int& v, int d, bool data = true, int merge = 0)
{
    return std::make_unique<CAddCommand>(v, d, data, merge);
}

// UndoText and RedoText carry the name of the step they would act on, or the bare word when there
// is none. After two undos a third finds nothing and returns false. After the redo, the list holds
// Move Point; the new Add 3 then drops the pending Add, leaving two steps with v at 3.
TEST(CommandStackTest, UndoRedoNamesAndRedoClearedByNewEdit)
{
    CCommandStack stack;
    int v = 0;
    EXPECT_FALSE(stack.CanUndo());
    EXPECT_EQ(stack.UndoText(), "Undo");
    EXPECT_EQ(stack.RedoText(), "Redo");
    CVertex p(1, 2, 3);
    ASSERT_TRUE(stack.Do(std::make_unique<CMovePointCommand>(&p, 5, 6, 7)));
    EXPECT_EQ(stack.UndoText(), "Undo Move Point");
    ASSERT_TRUE(stack.Do(Add(v, 2)));
    ASSERT_TRUE(stack.Undo());
    EXPECT_EQ(v, 0);
    EXPECT_EQ(stack.RedoText(), "Redo Add");
    EXPECT_EQ(stack.UndoText(), "Undo Move Point");
    ASSERT_TRUE(stack.Undo());
    EXPECT_EQ(p.m_X, 1);
    EXPECT_FALSE(stack.Undo());
    ASSERT_TRUE(stack.Redo());
    EXPECT_EQ(p.m_X, 5);
    EXPECT_EQ(stack.GetRedoCount(), 1);
    // A command that changes nothing is no step and keeps the redo list.
    EXPECT_FALSE(stack.Do(Add(v, 0)));
    EXPECT_EQ(stack.GetRedoCount(), 1);
    ASSERT_TRUE(stack.Do(Add(v, 3)));
    EXPECT_FALSE(stack.CanRedo());
    EXPECT_EQ(v, 3);
    EXPECT_EQ(stack.GetUndoCount(), 2);
}

TEST(CommandStackTest, ModifiedFollowsTheSavePoint)
{
    CCommandStack stack;
    int v = 0;
    std::vector<CCommandStack::Event> events;
    stack.AddListener([&](CCommandStack::Event e, const CCommand*) { events.push_back(e); });
    EXPECT_FALSE(stack.IsModified());
    stack.Do(Add(v, 1));
    EXPECT_TRUE(stack.IsModified());
    stack.Undo();
    EXPECT_FALSE(stack.IsModified()); // back at the save point
    stack.Redo();
    // The save point is now the state after the first add.
    stack.MarkSaved();
    EXPECT_FALSE(stack.IsModified());
    stack.Undo();
    EXPECT_TRUE(stack.IsModified()); // behind the save point
    stack.Redo();
    EXPECT_FALSE(stack.IsModified());
    // An undoable change that is not saved anywhere does not count.
    stack.Do(Add(v, 5, false));
    EXPECT_FALSE(stack.IsModified());
    // These two undos take back the non-data add and then the saved add, which leaves the history
    // before the save point.
    stack.Undo();
    stack.Undo();
    // A new edit after undoing past the save point makes it unreachable.
    stack.Do(Add(v, 7));
    // Undoing the 7 returns to the start, which is not the saved state, so the stack stays
    // modified.
    stack.Undo();
    EXPECT_TRUE(stack.IsModified());
    // Clear empties both lists and makes the present state count as unmodified.
    stack.Clear();
    EXPECT_FALSE(stack.IsModified());
    EXPECT_FALSE(stack.CanUndo());

    // IsModified flips several times above, so the test asks only for at least six ModifiedChanged
    // events rather than an exact count.
    int changes = 0;
    for (auto e : events)
        changes += e == CCommandStack::Event::ModifiedChanged;
    EXPECT_GE(changes, 6);
}

// Within BeginDrag and EndDrag, successive moves of the same point fold into one step, so the
// twenty moves of a become a single step.
TEST(CommandStackTest, DragStepsMergeIntoOneStep)
{
    CCommandStack stack;
    CVertex a(0, 0, 0), b(10, 10, 0);
    stack.BeginDrag();
    for (int i = 1; i <= 20; ++i)
        stack.Do(std::make_unique<CMovePointCommand>(&a, i, -i, 0));
    stack.EndDrag();
    EXPECT_EQ(stack.GetUndoCount(), 1);
    // The next drag is a step of its own, even on the same point.
    stack.BeginDrag();
    stack.Do(std::make_unique<CMovePointCommand>(&a, 100, 100, 0));
    // Another point within the same drag does not merge.
    stack.Do(std::make_unique<CMovePointCommand>(&b, 1, 1, 0));
    stack.EndDrag();
    // Outside a drag nothing merges.
    stack.Do(std::make_unique<CMovePointCommand>(&b, 2, 2, 0));
    stack.Do(std::make_unique<CMovePointCommand>(&b, 3, 3, 0));
    // The five steps are the first drag, the second drag's two moves kept apart because they move
    // different points, and the two moves outside any drag.
    EXPECT_EQ(stack.GetUndoCount(), 5);
    // Four undos leave only the first drag, whose merged step ends a at (20, -20), the target of
    // its last move.
    for (int i = 0; i < 4; ++i)
        stack.Undo();
    EXPECT_EQ(a.m_X, 20);
    EXPECT_EQ(a.m_Y, -20);
    // Undoing the merged step puts a back where it was before the drag began.
    stack.Undo();
    EXPECT_EQ(a.m_X, 0);
    EXPECT_EQ(b.m_X, 10);
    stack.Redo();
    EXPECT_EQ(a.m_X, 20);

    // A drag that merges into a saved step leaves the save point behind.
    CCommandStack s2;
    int v = 0;
    s2.BeginDrag();
    s2.Do(Add(v, 1, true, 9));
    s2.MarkSaved();
    s2.Do(Add(v, 1, true, 9));
    s2.EndDrag();
    // The second add merged into the saved step, so the state no longer matches the save and the
    // stack reports modified.
    EXPECT_EQ(s2.GetUndoCount(), 1);
    EXPECT_TRUE(s2.IsModified());
}

// Nested groups fold into the outer one. The two adds become one step named after the outer group,
// and one Undo takes back all 3.
TEST(CommandStackTest, GroupsAndCompoundsAreOneStep)
{
    CCommandStack stack;
    int v = 0;
    stack.BeginGroup("Edit Block");
    stack.Do(Add(v, 1));
    stack.BeginGroup("inner");
    stack.Do(Add(v, 2));
    stack.EndGroup();
    stack.EndGroup();
    EXPECT_EQ(stack.GetUndoCount(), 1);
    EXPECT_EQ(stack.UndoName(), "Edit Block");
    stack.Undo();
    EXPECT_EQ(v, 0);
    stack.Redo();
    EXPECT_EQ(v, 3);
    // A group of one is that command; an empty group no step.
    stack.BeginGroup("Edit Block");
    // With a null target the look-point command is expected to change nothing, so the group ends
    // empty and the undo count stays at 1.
    stack.Do(std::make_unique<CLookPointCommand>(nullptr, 1, 2, 3));
    stack.EndGroup();
    EXPECT_EQ(stack.GetUndoCount(), 1);
    CBfp bfp(nullptr);
    stack.BeginGroup("Edit Block");
    stack.Do(std::make_unique<CLookPointCommand>(&bfp, 1, 2, 3, "Make View Center"));
    stack.EndGroup();
    // The group holds a single command, so the step takes that command's own name rather than the
    // group's.
    EXPECT_EQ(stack.UndoText(), "Undo Make View Center");

    // Compound parts run in order and undo in reverse; parts that change
    // nothing are dropped.
    CVertex p(0, 0, 0);
    // The first two parts both move p to x = 1, so the second changes nothing and is dropped,
    // which leaves 2 parts.
    auto c = std::make_unique<CCompoundCommand>("Edit Point");
    c->Add(std::make_unique<CMovePointCommand>(&p, 1, 0, 0));
    c->Add(std::make_unique<CMovePointCommand>(&p, 1, 0, 0));
    c->Add(std::make_unique<CMovePointCommand>(&p, 2, 0, 0));
    // c is moved into the stack, which then owns the compound, so raw is kept to query it
    // afterwards.
    CCompoundCommand* raw = c.get();
    ASSERT_TRUE(stack.Do(std::move(c)));
    EXPECT_EQ(raw->GetCount(), 2);
    EXPECT_EQ(stack.UndoText(), "Undo Edit Point");
    stack.Undo();
    EXPECT_EQ(p.m_X, 0);
}

// With a limit of 3, the oldest two of the five adds are dropped. Undoing everything therefore
// leaves v at 2, and the unmodified start can no longer be reached.
TEST(CommandStackTest, LimitDropsOldestAndTheSavePointWithIt)
{
    CCommandStack stack;
    int v = 0;
    stack.SetLimit(3);
    for (int i = 0; i < 5; ++i)
        stack.Do(Add(v, 1));
    EXPECT_EQ(stack.GetUndoCount(), 3);
    while (stack.Undo()) {
    }
    EXPECT_EQ(v, 2);
    EXPECT_TRUE(stack.IsModified());
}

// ---------------------------------------------------------------------------
// The edit commands over real data.

class UndoDataTest : public ::testing::Test {
protected:
    // The core services are set through static calls, so TearDown sets them back to null after
    // each test.
    void SetUp() override
    {
        CCoreServices::SetSettings(&settings);
        CCoreServices::SetOut(&out);
        // Builds the small synthetic keep file, track file and texture archive in memory, then
        // loads each one. The buffers are kept so tests can compare a later save with the file as
        // read.
        keepFile = CSynthKeep::MakeKeepFile(CSynthModels::Size::Small);
        bfpFile = CSynthModels::MakeTrackBigFile(CSynthModels::Size::Small);
        bfaFile = CSynthImages::MakeTrackArchive(CSynthModels::Size::Small);
        keep.LoadFromBuffer(keepFile);
        bfp.LoadFromBuffer(bfpFile);
        ASSERT_TRUE(bfa.LoadFromBuffer(bfaFile));
        // The tests below reach section and point index 5 and image 0, so the loaded data must
        // hold more than that.
        ASSERT_GT(keep.GetAISectionCount(), 10);
        ASSERT_GT(keep.m_Points.GetCount(), 10);
        ASSERT_GT(bfa.GetImageCount(), 0);
        // Collects every vertex of every sub-object and every block of every model, as pointers
        // into the loaded track, to serve as edit targets.
        for (int m = 0; m < bfp.GetModelCount(); ++m) {
            CM3d* model = bfp.GetModel(m);
            for (int s = 0; s < model->m_SubObjects.GetCount(); ++s) {
                const CVector& vs = model->m_SubObjects.At<CM3dSubObject>(s)->m_Vertices;
                for (int i = 0; i < vs.GetCount(); ++i)
                    vertices.push_back(vs.At<CVertex>(i));
            }
            for (int b = 0; b < model->m_Blocks.GetCount(); ++b)
                blocks.push_back(model->m_Blocks.At<CM3dInfo>(b));
        }
        ASSERT_FALSE(vertices.empty());
        ASSERT_FALSE(blocks.empty());
    }
    void TearDown() override
    {
        CCoreServices::SetOut(nullptr);
        CCoreServices::SetSettings(nullptr);
    }

    // Everything the document would write.
    Bytes State()
    {
        // The three parts are joined in a fixed order so two states compare byte for byte. At the
        // start the total length must equal the three files' lengths added together.
        Bytes all = keep.Serialize();
        Bytes b = bfp.Serialize();
        Bytes a = bfa.Serialize();
        all.insert(all.end(), b.begin(), b.end());
        all.insert(all.end(), a.begin(), a.end());
        return all;
    }

    // A picture for image index in the test folder, filled from seed.
    void WritePPM(int index, unsigned seed)
    {
        // Writes a binary PPM (P6 header, then width times height RGB triples) at the image's own
        // size, to the path CBfa::PPMPath gives for this index.
        const CBfaImage* image = bfa.GetImage(index);
        std::string head = "P6\n" + std::to_string(image->m_Width) + " " + std::to_string(image->m_Height) + "\n255\n";
        Bytes data(head.begin(), head.end());
        for (int i = 0; i < image->m_Width * image->m_Height; ++i) {
            // A handful of colours, so that the palette does not run out.
            unsigned c = (seed + static_cast<unsigned>(i / 7)) % 6;
            data.push_back(static_cast<std::uint8_t>(c * 40));
            data.push_back(static_cast<std::uint8_t>(200 - c * 30));
            data.push_back(static_cast<std::uint8_t>(c * 11));
        }
        CTestFiles::Write(CBfa::PPMPath(files.Path("pic.ppm"), index), data);
    }

    CVertex* LinePoint(int line, int i) { return keep.GetLine(line)->m_Points.At<CVertex>(i); }

    CMemorySettings settings;
    std::ostringstream out;
    CTestFiles files;
    Bytes keepFile, bfpFile, bfaFile;
    CBfpKeep keep;
    CBfp bfp{nullptr};
    CBfa bfa;
    std::vector<CVertex*> vertices;
    std::vector<CM3dInfo*> blocks;
    CCommandStack stack;
};

// Each command is paired with the direct call it should match, made on a second copy of the same
// keep file. Equal serializations show that the command changes exactly what the call does.
TEST_F(UndoDataTest, CommandsMatchTheDirectEdits)
{
    // The same edits made directly on a second copy give the same bytes.
    CBfpKeep twin;
    twin.LoadFromBuffer(keepFile);
    const int n = keep.GetAISectionCount();
    CVertex* phys = keep.m_Points.At<CVertex>(3);
    CVertex* twinPhys = twin.m_Points.At<CVertex>(3);

    stack.Do(std::make_unique<CAddAISectionsCommand>(&keep, 4, 3));
    twin.InsertAISections(4, 3);
    // The range n-2..n+10 reaches past the last section, and the command and the direct call get
    // the same request.
    stack.Do(std::make_unique<CRemoveAISectionsCommand>(&keep, n - 2, n + 10));
    twin.RemoveAISections(n - 2, n + 10);
    stack.Do(std::make_unique<CRemoveAISectionsCommand>(&keep, 0, 2));
    twin.RemoveAISections(0, 2);
    stack.Do(std::make_unique<CCopyBestLineCommand>(&keep, CBfpKeep::kOvertakingLine));
    twin.CopyBestLine(CBfpKeep::kOvertakingLine);
    stack.Do(CEditCommands::EditPoint(phys, phys->m_X + 0.5, phys->m_Y, 3.25, true, nullptr, &keep));
    // The twin runs the proximity edit while the point still has its old coordinates, and only
    // then moves the point.
    const double x = twinPhys->m_X + 0.5, y = twinPhys->m_Y;
    twin.ProximityEdit(*twinPhys, x, y, 3.25);
    twinPhys->m_X = x;
    twinPhys->m_Y = y;
    twinPhys->m_Z = 3.25;
    EXPECT_EQ(keep.Serialize(), twin.Serialize());
    EXPECT_EQ(stack.UndoText(), "Undo Edit Point");

    // Undoing every step must give back the keep file byte for byte, and redoing all of them must
    // reach the twin's bytes again.
    while (stack.Undo()) {
    }
    EXPECT_EQ(keep.Serialize(), keepFile);
    while (stack.Redo()) {
    }
    EXPECT_EQ(keep.Serialize(), twin.Serialize());
}

// Undoing a removal puts back the same objects, not copies, so pointers taken before the removal
// match after the undo.
TEST_F(UndoDataTest, RemovedSectionsComeBackAsTheSameObjects)
{
    CVertex* p = LinePoint(1, 5);
    CAIItem* item = keep.m_AIItems.At<CAIItem>(5);
    ASSERT_TRUE(stack.Do(std::make_unique<CRemoveAISectionsCommand>(&keep, 4, 6)));
    EXPECT_NE(LinePoint(1, 5), p);
    stack.Undo();
    EXPECT_EQ(LinePoint(1, 5), p);
    EXPECT_EQ(keep.m_AIItems.At<CAIItem>(5), item);
    // A range beyond every list changes nothing and is no step.
    EXPECT_FALSE(stack.Do(std::make_unique<CRemoveAISectionsCommand>(&keep, 1000000, 1000010)));
    // A refused insert neither.
    EXPECT_FALSE(stack.Do(std::make_unique<CAddAISectionsCommand>(&keep, -1, 3)));
    // An insert at index -1 and one of kMaxAISections more sections are both refused, and neither
    // leaves a step.
    EXPECT_FALSE(stack.Do(std::make_unique<CAddAISectionsCommand>(&keep, 0, CBfpKeep::kMaxAISections)));
    EXPECT_EQ(stack.GetUndoCount(), 0);
    // The redo list still holds the removal undone above, because refused commands do not clear
    // it.
    EXPECT_EQ(stack.RedoName(), "Remove AI Sections");
}

TEST_F(UndoDataTest, ImportAndModelEditsUndo)
{
    const Bytes before = State();
    WritePPM(0, 3);
    ASSERT_TRUE(stack.Do(std::make_unique<CImportPPMCommand>(&bfa, files.Path("pic.ppm"), 0, true)));
    const std::uint32_t revision = bfa.GetImage(0)->GetRevision();
    const Bytes imported = bfa.Serialize();
    EXPECT_NE(imported, bfaFile);
    // Image 0 again, without a palette reset.
    WritePPM(0, 4);
    // The second import puts different pixels into the same image. Undoing it must return to the
    // bytes after the first import.
    ASSERT_TRUE(stack.Do(std::make_unique<CImportPPMCommand>(&bfa, files.Path("pic.ppm"), 0, false)));
    // No such image: nothing imported, no step.
    EXPECT_FALSE(stack.Do(std::make_unique<CImportPPMCommand>(&bfa, files.Path("pic.ppm"), -1, false)));
    stack.Undo();
    EXPECT_EQ(bfa.Serialize(), imported);
    stack.Undo();
    EXPECT_EQ(bfa.Serialize(), bfaFile);
    EXPECT_NE(bfa.GetImage(0)->GetRevision(), revision); // views rebuild their texture

    CM3dInfo* block = blocks.front();
    // The test also checks that ToBlockValue drops the fraction toward zero, so -12.7 becomes -12,
    // and clamps 40000 to 32767.
    ASSERT_TRUE(stack.Do(std::make_unique<CBlockEditCommand>(block, 12, -12, 7)));
    EXPECT_EQ(block->GetX(), 12);
    EXPECT_EQ(stack.UndoText(), "Undo Edit Block");
    // Placing the block where it already is changes nothing, so no step is made.
    EXPECT_FALSE(stack.Do(std::make_unique<CBlockEditCommand>(block, 12, -12, 7)));
    EXPECT_EQ(CM3dInfo::ToBlockValue(-12.7), -12);
    EXPECT_EQ(CM3dInfo::ToBlockValue(40000), 32767);

    CVertex* v = vertices[vertices.size() / 2];
    ASSERT_TRUE(stack.Do(CEditCommands::EditPoint(v, v->m_X + 1, v->m_Y - 1, v->m_Z, true, &bfp, &keep)));
    stack.MarkSaved();
    ASSERT_TRUE(stack.Do(std::make_unique<CLookPointCommand>(&bfp, 100, 20, -5, "Make View Center")));
    // The look-point step does not count as data, so after MarkSaved it leaves IsModified false.
    EXPECT_FALSE(stack.IsModified());
    EXPECT_EQ(bfp.m_LookX, 100);
    // Undoing everything moves behind the save point, so the stack is modified again, even though
    // State matches the loaded files.
    while (stack.Undo()) {
    }
    EXPECT_EQ(bfp.m_LookX, 0);
    EXPECT_EQ(State(), before);
    EXPECT_TRUE(stack.IsModified());
}

// The steps of the point and block editors a double click in the tree opens
// (the editors themselves, and a cancel that makes no step: tests/app).
TEST_F(UndoDataTest, TreeDoubleClickEditsGoThroughTheStack)
{
    CVertex* p = vertices.front();
    const double x0 = p->m_X;
    stack.Do(CEditCommands::MovePoint(p, x0 + 3, p->m_Y, p->m_Z));
    EXPECT_EQ(p->m_X, x0 + 3);
    EXPECT_EQ(stack.UndoText(), "Undo Edit Point");

    CM3dInfo* block = blocks.front();
    {
        CCommandStack::GroupScope group(stack, "Edit Block");
        // PlaceBlock gets fractional coordinates, which the block stores as 12 and -12. GroupScope
        // closes the group at the closing brace, making it one step named Edit Block.
        stack.Do(CEditCommands::PlaceBlock(block, 12.7, -12.7, 5));
    }
    EXPECT_EQ(block->GetX(), 12);
    EXPECT_EQ(block->GetY(), -12);
    EXPECT_EQ(stack.UndoText(), "Undo Edit Block");
    EXPECT_EQ(stack.GetUndoCount(), 2);
    while (stack.Undo()) {
    }
    EXPECT_EQ(p->m_X, x0);
    // With both steps undone, the track serializes to the file as read.
    EXPECT_EQ(bfp.Serialize(), bfpFile);
}

// Long random runs of edits, undos and redos. The bytes of every state the
// history can step to are remembered the first time they are seen; seeing
// that state again (by undoing or redoing to it) must give the same bytes,
// and the state before all edits gives the files as read.
TEST_F(UndoDataTest, RandomEditUndoRedoSequencesRestoreTheBytes)
{
    // A linear congruential generator with a fixed seed, so every run makes the same sequence of
    // edits. It takes bits from seed >> 8, because the low bits of such a generator have short
    // periods. rnd(n) returns 0..n-1, and 0 when n is 0 or less.
    std::uint32_t seed = 12345;
    auto rnd = [&seed](int n) {
        seed = seed * 1664525u + 1013904223u;
        return n <= 0 ? 0 : static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(n));
    };
    // Writes pictures for at most the first three images, and the import action picks only among
    // those.
    for (int i = 0; i < bfa.GetImageCount() && i < 3; ++i)
        WritePPM(i, static_cast<unsigned>(i));

    // seen maps a history position, which is the undo count, to the state bytes first recorded
    // there. Position 0 is the files as loaded.
    std::map<int, Bytes> seen;
    seen[0] = State();
    ASSERT_EQ(seen[0].size(), keepFile.size() + bfpFile.size() + bfaFile.size());
    // The first time a position is reached, check records its bytes; later visits must match them.
    // This holds only because an edit that drops the redo list also erases the entries recorded
    // for the dropped positions.
    auto check = [&](const char* what, int step) {
        const int at = stack.GetUndoCount();
        Bytes now = State();
        auto it = seen.find(at);
        if (it == seen.end())
            seen[at] = std::move(now);
        else
            ASSERT_TRUE(it->second == now) << what << " at step " << step << ", history position " << at;
    };
    auto pickPoint = [&]() -> CVertex* {
        switch (rnd(4)) {
        case 0:
            return keep.m_Points.At<CVertex>(rnd(keep.m_Points.GetCount()));
        case 1: {
            CWall* line = keep.GetLine(rnd(5));
            return line && line->GetCount() ? line->m_Points.At<CVertex>(rnd(line->GetCount())) : nullptr;
        }
        case 2: {
            CWall* wall = keep.m_Walls.At<CWall>(0);
            return wall && wall->GetCount() ? wall->m_Points.At<CVertex>(rnd(wall->GetCount())) : nullptr;
        }
        default:
            return vertices[static_cast<std::size_t>(rnd(static_cast<int>(vertices.size())))];
        }
    };

    int fullUndos = 0;
    for (int step = 0; step < 1500; ++step) {
        // Of the 20 values: 4 undo, 2 redo, 2 drag, 2 point edit, 2 section insert, 2 section
        // removal, 1 line copy, 1 image import, 2 block edit, 1 look point and 1 full undo and
        // redo.
        const int action = rnd(20);
        bool changed = true;
        if (action < 4) {
            changed = stack.Undo();
        } else if (action < 6) {
            changed = stack.Redo();
        } else if (action < 8) {
            // changed stays true for a drag, so the entries in seen are always pruned after one.
            if (CVertex* p = pickPoint()) {
                stack.BeginDrag();
                for (int k = 0, n = 1 + rnd(4); k < n; ++k)
                    stack.Do(std::make_unique<CMovePointCommand>(p, p->m_X + rnd(9) - 4, p->m_Y + rnd(9) - 4, p->m_Z));
                stack.EndDrag();
            }
        } else if (action < 10) {
            CVertex* p = pickPoint();
            // Moves x by 0, 0.25 or 0.5 and z down by 0.5, with the last flag chosen at random. A
            // null point counts as no change.
            changed = p && stack.Do(CEditCommands::EditPoint(p, p->m_X + rnd(3) * 0.25, p->m_Y, p->m_Z - 0.5,
                                                             rnd(2) == 0, &bfp, &keep));
        } else if (action < 12) {
            changed =
                stack.Do(std::make_unique<CAddAISectionsCommand>(&keep, rnd(keep.GetAISectionCount()), 1 + rnd(4)));
        } else if (action < 14) {
            // from can be up to two past the last section, so some removals start beyond the end.
            const int from = rnd(keep.GetAISectionCount() + 2);
            changed = stack.Do(std::make_unique<CRemoveAISectionsCommand>(&keep, from, from + rnd(4)));
        } else if (action < 15) {
            changed = stack.Do(std::make_unique<CCopyBestLineCommand>(&keep, 2 + rnd(2)));
        } else if (action < 16) {
            // The same pic.ppm path serves every image index, because WritePPM stored each picture
            // at the path PPMPath derives from it and the index.
            const int image = rnd(bfa.GetImageCount() < 3 ? bfa.GetImageCount() : 3);
            changed = stack.Do(std::make_unique<CImportPPMCommand>(&bfa, files.Path("pic.ppm"), image, rnd(2) == 0));
        } else if (action < 18) {
            CM3dInfo* b = blocks[static_cast<std::size_t>(rnd(static_cast<int>(blocks.size())))];
            // Block x moves by -2..2, and the last argument takes a value from 0 to 99.
            changed = stack.Do(std::make_unique<CBlockEditCommand>(b, b->GetX() + rnd(5) - 2, b->GetY(), rnd(100)));
        } else if (action < 19) {
            changed = stack.Do(std::make_unique<CLookPointCommand>(&bfp, rnd(50), rnd(50), 0));
        } else {
            // Undo everything: the files as read; then redo everything.
            ++fullUndos;
            while (stack.Undo()) {
            }
            ASSERT_TRUE(State() == seen[0]) << "full undo at step " << step;
            while (stack.Redo()) {
            }
            check("full redo", step);
            continue;
        }
        if (!changed)
            continue;
        if (action >= 6) {
            // A new step: the states after it are gone, its own is new.
            const int at = stack.GetUndoCount();
            // lower_bound(at) also erases position at, so the next check records the new state
            // there afresh.
            seen.erase(seen.lower_bound(at), seen.end());
        }
        // Serialize only every few steps.
        if (action < 6 || rnd(3) == 0)
            check(action < 4 ? "undo" : action < 6 ? "redo" : "edit", step);
    }
    // With 1500 steps at 1 chance in 20, about 75 full undos are expected, so more than five shows
    // that branch ran.
    EXPECT_GT(fullUndos, 5);
    while (stack.Undo()) {
    }
    // The history ends at its start, giving the files as read, and since nothing was marked saved
    // the stack is unmodified.
    EXPECT_TRUE(State() == seen[0]);
    EXPECT_FALSE(stack.IsModified());
}

} // namespace

/*
 * Rebuilds tree branches after the underlying data changed. Keep branches are cleared and refilled
 * through FillBranches. Model branches are located by matching each entry's data pointer against
 * the track's models, then cleared and refilled through FillTree. Redraw is switched off around
 * each rebuild, so the tree repaints once.
 */
#include "CTrackTreeRefresh.h"

#include "CBfp.h"
#include "CBfpKeep.h"
#include "CM3d.h"
#include "CZelkaEditorDoc.h"
#include "ITreeSink.h"

#include <set>
#include <utility>
#include <vector>

void CTrackTreeRefresh::RefreshKeepTree(CZelkaEditorDoc& doc)
{
    CBfpKeep* keep = doc.m_Keep.get();
    if (!doc.Tree() || !keep || !keep->GetTreeEntry())
        return;
    ITreeSink& tree = *doc.Tree();
    const TreeEntry entry = keep->GetTreeEntry();
    // Not opened yet: its first expansion fills it from the data as it is.
    if (tree.GetChildCount(entry) == 1 && tree.GetText(tree.GetChild(entry, 0)) == "subTree")
        return;
    tree.SetRedraw(false);
    // The first child is deleted repeatedly because indices shift after each deletion.
    while (tree.GetChildCount(entry) > 0)
        tree.DeleteEntry(tree.GetChild(entry, 0));
    keep->FillBranches(tree, entry);
    tree.SetRedraw(true);
}

void CTrackTreeRefresh::RefreshModelTrees(CZelkaEditorDoc& doc)
{
    ITreeSink* tree = doc.Tree();
    if (!tree || !doc.m_Track)
        return;
    // Entries are matched by their data pointer against this set of the track's models.
    std::set<const CDisplayItem*> models;
    for (int m = 0; m < doc.m_Track->GetModelCount(); ++m)
        models.insert(doc.m_Track->GetModel(m));
    // The models' entries are under the track's, near the root.
    std::vector<std::pair<TreeEntry, int>> open{{tree->GetRootEntry(), 0}};
    std::vector<TreeEntry> found;
    while (!open.empty()) {
        const auto [entry, depth] = open.back();
        open.pop_back();
        for (int i = 0; i < tree->GetChildCount(entry); ++i) {
            const TreeEntry child = tree->GetChild(entry, i);
            if (models.count(tree->GetEntryData(child)))
                found.push_back(child);
            else if (depth < 2)
                open.emplace_back(child, depth + 1);
        }
    }
    tree->SetRedraw(false);
    for (TreeEntry entry : found) {
        // This data matched one of the track's model pointers above, so the cast names a model.
        auto* model = static_cast<CM3d*>(tree->GetEntryData(entry));
        while (tree->GetChildCount(entry) > 0)
            tree->DeleteEntry(tree->GetChild(entry, 0));
        model->FillTree(entry, *tree);
    }
    tree->SetRedraw(true);
}

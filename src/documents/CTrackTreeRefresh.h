#pragma once

class CZelkaEditorDoc;

// The object tree's branches of a track document made again from its data,
// after a step of its history changed what they list.
class CTrackTreeRefresh {
public:
    // The keep file's branches in the object tree, filled again when they
    // have been opened: after AI sections came or went, no entry stands for
    // a point that is no longer in the file.
    static void RefreshKeepTree(CZelkaEditorDoc& doc);
    // The models' branches of the object tree made again from the data
    // after blocks or sub-objects came or went.
    static void RefreshModelTrees(CZelkaEditorDoc& doc);
};

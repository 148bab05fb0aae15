#pragma once

#include "CPointEdit.h"

class CZelkaEditorDoc;

// "Points Editor": the selected point of a track document, with "Make View
// Center", which makes the point (plus its offset) the track's look point at
// once, whatever the dialog's result.
class CPointEditorSpecial : public CPointEdit {
    Q_OBJECT
public:
    explicit CPointEditorSpecial(CZelkaEditorDoc* document, QWidget* parent = nullptr);

    double m_OffsetX = 0.0;
    double m_OffsetY = 0.0;
    double m_OffsetZ = 0.0;

    void OnMakeViewCenter();

    // The "Points Editor" on doc's selected point; its OK edits the point
    // through the document's history (with proximity editing when it is
    // on). False when no point is selected (no editor was shown).
    static bool EditSelectedPoint(CZelkaEditorDoc& doc, QWidget* parent);

private:
    CZelkaEditorDoc* m_Document;
};

/*
 * A dialog for editing the document's selected point, with an added button that sets the track's
 * look point. EditSelectedPoint builds the dialog, fills it with the point's coordinates and the
 * document's selection offsets, and runs it modally. An accepted dialog hands its values back to
 * the document. OnMakeViewCenter can be used while the dialog is open, and it goes through the
 * document's command history.
 */
#include "CPointEditorSpecial.h"
#include "CVertex.h"
#include "CDialogRunner.h"

#include "CBfp.h"
#include "CLookPointCommand.h"
#include "CM3d.h"
#include "CZelkaEditorDoc.h"

#include <QHBoxLayout>
#include <QPushButton>

#include <memory>

CPointEditorSpecial::CPointEditorSpecial(CZelkaEditorDoc* document, QWidget* parent)
    : CPointEdit(parent), m_Document(document)
{
    setWindowTitle("Points Editor");
    auto* center = new QPushButton("Make View Center", this);
    m_Buttons->addWidget(center);
    connect(center, &QPushButton::clicked, this, &CPointEditorSpecial::OnMakeViewCenter);
}

void CPointEditorSpecial::OnMakeViewCenter()
{
    double v[3] = {m_X, m_Y, m_Z};
    double read[3];
    // Values typed into the fields are used first; when the fields can't be read, the values last
    // set on the editor stay in use.
    if (ReadFields(read)) {
        v[0] = read[0];
        v[1] = read[1];
        v[2] = read[2];
    }
    if (!m_Document || !m_Document->m_Track)
        return;
    // The offsets are added to the typed point. The change goes through the command stack, so it
    // can be undone even if the dialog is cancelled later.
    m_Document->Commands().Do(std::make_unique<CLookPointCommand>(
        m_Document->m_Track.get(), v[0] + m_OffsetX, v[1] + m_OffsetY, v[2] + m_OffsetZ, "Make View Center"));
    m_Document->UpdateAllViews();
}

bool CPointEditorSpecial::EditSelectedPoint(CZelkaEditorDoc& doc, QWidget* parent)
{
    const CVertex* point = doc.m_SelectedPoint;
    if (!point)
        return false;
    CPointEditorSpecial editor(&doc, parent);
    // Values the user leaves alone keep their full precision.
    editor.SetValues(point->m_X, point->m_Y, point->m_Z);
    editor.m_OffsetX = doc.m_SelectedX;
    editor.m_OffsetY = doc.m_SelectedY;
    editor.m_OffsetZ = doc.m_SelectedZ;
    // Cancelling still returns true, because the result reports whether the editor was shown, not
    // whether it was accepted.
    if (CDialogRunner::Exec(editor) == QDialog::Accepted)
        doc.ApplyPointEdit(editor.m_X, editor.m_Y, editor.m_Z, doc.Shell().IsProximityEditing());
    return true;
}

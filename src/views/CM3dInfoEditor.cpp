/*
 * Builds a dialog with X, Y and Z fields and a sorted list of the block's placed sub-object names,
 * and checks the fields before accepting. SetValues writes the members and the fields together.
 * ReadFields parses all three and commits them only when each one parses, so accept and Make View
 * Center share the same check. Make View Center adds the offsets to the read position, issues a
 * look-point command through the document's command stack and refreshes all views; it does not
 * close the dialog.
 */
#include "CM3dInfoEditor.h"

#include "CBfp.h"
#include "CCommandStack.h"
#include "CEditorPrompts.h"
#include "CLookPointCommand.h"
#include "CM3dInfo.h"
#include "CM3dSubObject.h"
#include "CZelkaEditorDoc.h"
#include "IPrompts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

CM3dInfoEditor::CM3dInfoEditor(CZelkaEditorDoc* document, CM3dInfo* block, QWidget* parent)
    : QDialog(parent), m_Document(document), m_Block(block)
{
    setWindowTitle("M3dInfoEditor");
    auto* grid = new QGridLayout;
    const char* labels[3] = {"X:", "Y:", "Z:"};
    for (int i = 0; i < 3; ++i) {
        m_Edits[i] = new QLineEdit(this);
        // The object names are the first letter of each label: "X", "Y" and "Z".
        m_Edits[i]->setObjectName(QString(labels[i]).left(1));
        grid->addWidget(new QLabel(labels[i], this), i, 0);
        grid->addWidget(m_Edits[i], i, 1);
    }
    m_List = new QListWidget(this);
    m_List->setObjectName("SubFiles");
    m_List->setSortingEnabled(true);
    grid->addWidget(new QLabel("SubFiles:", this), 3, 0, Qt::AlignTop);
    grid->addWidget(m_List, 3, 1);
    auto* side = new QVBoxLayout;
    // "Add" and "Remove" are there, and do nothing.
    side->addWidget(new QPushButton("Add", this));
    side->addWidget(new QPushButton("Remove", this));
    side->addStretch();
    grid->addLayout(side, 3, 2);

    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton("OK", this);
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    m_Center = new QPushButton("Make View Center", this);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    buttons->addWidget(m_Center);
    connect(ok, &QPushButton::clicked, this, &CM3dInfoEditor::accept);
    connect(cancel, &QPushButton::clicked, this, &CM3dInfoEditor::reject);
    connect(m_Center, &QPushButton::clicked, this, &CM3dInfoEditor::OnMakeViewCenter);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // A null block leaves the list empty.
    if (m_Block)
        for (CM3dSubObject* sub : m_Block->GetPlacedSubObjects())
            m_List->addItem(QString::fromStdString(sub->GetName()));
    // The fields show 0 until SetValues is called again.
    SetValues(0.0f, 0.0f, 0.0f);
}

void CM3dInfoEditor::SetValues(float x, float y, float z)
{
    m_X = x;
    m_Y = y;
    m_Z = z;
    const float v[3] = {x, y, z};
    for (int i = 0; i < 3; ++i)
        m_Edits[i]->setText(QString::number(static_cast<double>(v[i]), 'g', 6));
}

bool CM3dInfoEditor::ReadFields()
{
    float v[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        // Parsing stops at the first bad field, and X, Y and Z stay unchanged whenever any field
        // fails.
        v[i] = m_Edits[i]->text().trimmed().toFloat(&ok);
        if (!ok) {
            CEditorPrompts::Get().Message("Please enter a number.");
            m_Edits[i]->setFocus();
            m_Edits[i]->selectAll();
            return false;
        }
    }
    m_X = v[0];
    m_Y = v[1];
    m_Z = v[2];
    return true;
}

void CM3dInfoEditor::OnMakeViewCenter()
{
    // With a bad field, no document or no track, nothing happens beyond the message ReadFields may
    // show.
    if (!ReadFields() || !m_Document || !m_Document->m_Track)
        return;
    // Through the document's history: inside the block editor's group it
    // becomes part of the same undo step.
    m_Document->Commands().Do(std::make_unique<CLookPointCommand>(
        m_Document->m_Track.get(), static_cast<double>(m_X + m_OffsetX), static_cast<double>(m_Y + m_OffsetY),
        static_cast<double>(m_Z + m_OffsetZ), "Make View Center"));
    m_Document->UpdateAllViews();
}

void CM3dInfoEditor::accept()
{
    if (ReadFields())
        QDialog::accept();
}

/*
 * SetValues stores the exact doubles and remembers the text shown for each one. ReadFields
 * compares each field with that text, reusing the stored double when they match and parsing the
 * field otherwise. accept shows a warning through CDialogRunner and keeps the dialog open on a bad
 * field; otherwise it stores the values and closes. m_Buttons is protected, so derived dialogs can
 * add their own buttons.
 */
#include "CPointEdit.h"

#include "CDialogRunner.h"
#include "CNumberText.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

CPointEdit::CPointEdit(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Edit Point");
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    const char* labels[3] = {"X:", "Y:", "Z:"};
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(new QLabel(labels[i], this), i, 0);
        m_Edits[i] = new QLineEdit(this);
        m_Edits[i]->setMinimumWidth(180);
        grid->addWidget(m_Edits[i], i, 1);
    }
    layout->addLayout(grid);
    m_Buttons = new QHBoxLayout;
    auto* ok = new QPushButton("OK", this);
    // Enter in a field triggers OK.
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    connect(ok, &QPushButton::clicked, this, &CPointEdit::accept);
    connect(cancel, &QPushButton::clicked, this, &CPointEdit::reject);
    m_Buttons->addWidget(ok);
    m_Buttons->addWidget(cancel);
    // The stretch keeps the buttons on the left.
    m_Buttons->addStretch();
    layout->addLayout(m_Buttons);
    SetValues(0.0, 0.0, 0.0);
}

void CPointEdit::SetValues(double x, double y, double z)
{
    m_X = x;
    m_Y = y;
    m_Z = z;
    const double v[3] = {x, y, z};
    for (int i = 0; i < 3; ++i) {
        // The shown text is remembered so that ReadFields can tell whether a field was left
        // untouched.
        m_Shown[i] = CNumberText::Format(v[i]);
        m_Edits[i]->setText(m_Shown[i]);
    }
}

bool CPointEdit::ReadFields(double values[3]) const
{
    const double old[3] = {m_X, m_Y, m_Z};
    for (int i = 0; i < 3; ++i) {
        QString text = m_Edits[i]->text();
        // An untouched field gives back the stored double exactly, without parsing it again.
        if (text == m_Shown[i]) {
            values[i] = old[i];
            continue;
        }
        // Stops at the first bad field, leaving the later entries of values unread; accept then
        // discards all of them.
        if (!CNumberText::Parse(text, values[i])) {
            m_Edits[i]->setFocus();
            m_Edits[i]->selectAll();
            return false;
        }
    }
    return true;
}

void CPointEdit::accept()
{
    double v[3];
    if (!ReadFields(v)) {
        QMessageBox box(QMessageBox::Warning, "ZelkaEditor", "Please enter a number.", QMessageBox::Ok, this);
        // Goes through the runner, so tests can close the warning without a user.
        CDialogRunner::Exec(box);
        return;
    }
    // The members change only when all three fields are valid.
    m_X = v[0];
    m_Y = v[1];
    m_Z = v[2];
    QDialog::accept();
}

/*
 * Builds a dialog with one spin box for the number of seconds (0 to kMaxSeconds, with 0 shown as
 * "Off") and OK and Cancel buttons. SetSeconds clamps a value and shows it, and accept copies the
 * box's value into m_Seconds before closing, so m_Seconds changes only on OK.
 */
#include "CAutosaveDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

CAutosaveDialog::CAutosaveDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Autosave");
    m_SecondsEdit = new QSpinBox(this);
    m_SecondsEdit->setObjectName("Seconds");
    // The range runs from 0 to 86400 seconds, one day.
    m_SecondsEdit->setRange(0, kMaxSeconds);
    m_SecondsEdit->setSuffix(" s");
    // 0 reads as what it does.
    m_SecondsEdit->setSpecialValueText("Off");
    auto* note = new QLabel("Unsaved changes are kept for recovery after a crash, at most this often "
                            "(0 turns autosave off).",
                            this);
    note->setWordWrap(true);
    auto* form = new QFormLayout;
    form->addRow("Autosave every:", m_SecondsEdit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CAutosaveDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CAutosaveDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(340);
    // Starting at 0 keeps m_Seconds and the box in step before the caller sets a value.
    SetSeconds(0);
}

void CAutosaveDialog::SetSeconds(int seconds)
{
    // Out-of-range input is clamped: -5 becomes 0 and 100000 becomes 86400.
    m_Seconds = std::clamp(seconds, 0, kMaxSeconds);
    m_SecondsEdit->setValue(m_Seconds);
}

void CAutosaveDialog::accept()
{
    // A number typed but not yet confirmed with Enter counts too.
    m_SecondsEdit->interpretText();
    // The box keeps its value within its range, so no further check is needed here.
    m_Seconds = m_SecondsEdit->value();
    QDialog::accept();
}

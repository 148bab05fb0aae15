/*
 * Builds a dialog with two line edits. SetValues sets both the fields and the members. accept
 * parses both fields with ParseInteger and stores and closes only when both are valid; otherwise
 * it shows a message for the first bad field and returns, so the dialog stays open and m_From and
 * m_To keep their values.
 */
#include "CFromTo.h"

#include "CEditorPrompts.h"
#include "IPrompts.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QRegularExpression>
#include <QVBoxLayout>

CFromTo::CFromTo(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("From/To Selection");
    m_FromEdit = new QLineEdit(this);
    m_ToEdit = new QLineEdit(this);
    m_FromEdit->setObjectName("From");
    m_ToEdit->setObjectName("To");
    auto* form = new QFormLayout;
    form->addRow("From:", m_FromEdit);
    form->addRow("To:", m_ToEdit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CFromTo::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CFromTo::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    SetValues(0, 0);
}

void CFromTo::SetValues(int from, int to)
{
    m_From = from;
    m_To = to;
    m_FromEdit->setText(QString::number(from));
    m_ToEdit->setText(QString::number(to));
}

bool CFromTo::ParseInteger(const QString& text, int& value)
{
    // The pattern allows blanks, an optional sign and digits: " -12 " matches, while "1.5", "" and
    // "0x10" do not.
    static const QRegularExpression whole(QStringLiteral("^\\s*[-+]?\\d+\\s*$"));
    if (!whole.match(text).hasMatch())
        return false;
    bool ok = false;
    // toInt fails for digits beyond the range of int, for example "3000000000".
    int v = text.trimmed().toInt(&ok);
    if (!ok)
        return false;
    // value is written only on success.
    value = v;
    return true;
}

void CFromTo::accept()
{
    int from = 0, to = 0;
    // From is checked first, so when both fields are bad the focus lands on From.
    for (QLineEdit* edit : {m_FromEdit, m_ToEdit}) {
        int& target = edit == m_FromEdit ? from : to;
        if (!ParseInteger(edit->text(), target)) {
            CEditorPrompts::Get().Message("Please enter an integer.");
            edit->setFocus();
            edit->selectAll();
            return;
        }
    }
    // The members change only when both fields parse.
    m_From = from;
    m_To = to;
    QDialog::accept();
}

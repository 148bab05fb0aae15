/*
 * Implements the prompts with Qt dialogs, each run modally through CDialogRunner::Exec and
 * parented to the widget the m_Parent callback returns, or to none when no callback is set. The
 * point and block editors write coordinates back only when the dialog is accepted and return false
 * otherwise, leaving the caller's values as they were. ChooseFromList gives -1 when cancelled; the
 * "Import Selector" title picks a dedicated dialog.
 */
#include "CQtPrompts.h"

#include "CDialogRunner.h"
#include "CImportSelector.h"
#include "CM3d.h"
#include "CM3dInfo.h"
#include "CM3dInfoEditor.h"
#include "CPointEdit.h"
#include "CZelkaEditorDoc.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

QWidget* CQtPrompts::Parent() const { return m_Parent ? m_Parent() : nullptr; }

void CQtPrompts::Message(const std::string& text)
{
    QMessageBox box(QMessageBox::NoIcon, "ZelkaEditor", QString::fromStdString(text), QMessageBox::Ok, Parent());
    CDialogRunner::Exec(box);
}

void CQtPrompts::Error(const std::string& text)
{
    QMessageBox box(QMessageBox::Critical, "ZelkaEditor", QString::fromStdString(text), QMessageBox::Ok, Parent());
    CDialogRunner::Exec(box);
}

bool CQtPrompts::YesNo(const std::string& text)
{
    QMessageBox box(QMessageBox::Question, "ZelkaEditor", QString::fromStdString(text),
                    QMessageBox::Yes | QMessageBox::No, Parent());
    return CDialogRunner::Exec(box) == QMessageBox::Yes;
}

bool CQtPrompts::EditPoint(CVertex&, double& x, double& y, double& z)
{
    CPointEdit dialog(Parent());
    dialog.SetValues(x, y, z);
    if (CDialogRunner::Exec(dialog) != QDialog::Accepted)
        return false;
    x = dialog.m_X;
    y = dialog.m_Y;
    z = dialog.m_Z;
    return true;
}

bool CQtPrompts::EditBlock(CM3dInfo& block, double& x, double& y, double& z)
{
    // The editor gets a null document when the block has no model or its document is not a
    // CZelkaEditorDoc.
    auto* document = block.m_Model ? dynamic_cast<CZelkaEditorDoc*>(block.m_Model->m_Document) : nullptr;
    CM3dInfoEditor dialog(document, &block, Parent());
    // The block editor takes floats, so the coordinates are narrowed here.
    dialog.SetValues(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
    if (CDialogRunner::Exec(dialog) != QDialog::Accepted)
        return false;
    x = dialog.m_X;
    y = dialog.m_Y;
    z = dialog.m_Z;
    return true;
}

int CQtPrompts::ChooseFromList(const std::string& title, const std::vector<std::string>& items, int initial)
{
    if (title == "Import Selector") {
        CImportSelector dialog(items, Parent(), initial);
        if (CDialogRunner::Exec(dialog) != QDialog::Accepted)
            return -1;
        return dialog.m_Selected;
    }
    QStringList list;
    for (const std::string& s : items)
        list << QString::fromStdString(s);
    bool ok = false;
    QString chosen = QInputDialog::getItem(Parent(), QString::fromStdString(title), QString(), list,
                                           initial < 0 ? 0 : initial, false, &ok);
    if (!ok)
        return -1;
    // The index comes from the chosen text, so with duplicate texts the first match is returned.
    return static_cast<int>(list.indexOf(chosen));
}

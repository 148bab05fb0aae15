/*
 * Shows the given names in a single-selection list. A change of the current row updates m_Selected
 * and whether OK is enabled, and a double-click accepts while a row is current. The initial row is
 * set after the connections, so its signal fills in m_Selected and enables OK.
 */
#include "CImportSelector.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

CImportSelector::CImportSelector(const std::vector<std::string>& names, QWidget* parent, int initial) : QDialog(parent)
{
    setWindowTitle("Import Selector");
    m_List = new QListWidget(this);
    m_List->setSelectionMode(QAbstractItemView::SingleSelection);
    for (const std::string& name : names)
        m_List->addItem(QString::fromStdString(name));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_Ok = buttons->button(QDialogButtonBox::Ok);
    // OK stays disabled until currentRowChanged reports a row of 0 or more.
    m_Ok->setEnabled(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &CImportSelector::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CImportSelector::reject);
    connect(m_List, &QListWidget::currentRowChanged, this, [this](int row) {
        // The row is -1 when no row is current.
        m_Selected = row;
        m_Ok->setEnabled(row >= 0);
    });
    connect(m_List, &QListWidget::itemDoubleClicked, this, [this] {
        if (m_Selected >= 0)
            accept();
    });
    // An initial value out of range is ignored, which leaves nothing chosen and OK disabled.
    if (initial >= 0 && initial < m_List->count()) {
        m_List->setCurrentRow(initial);
        // Scrolls so that an initial line far down the list is visible.
        m_List->scrollToItem(m_List->currentItem());
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_List);
    layout->addWidget(buttons);
}

/*
 * Shows one checkable row per document left unsaved and closes on one of three buttons. Each
 * button goes through Finish, which records the Choice before closing. The caller then reads
 * GetChoice and Checked. Rows with a problem are greyed and start unchecked. Other rows start
 * checked.
 */
#include "CRecoveryDialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

CRecoveryDialog::CRecoveryDialog(const std::vector<Line>& lines, QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Recover Unsaved Work");
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel("ZelkaEditor was not closed properly. These documents had changes that were not "
                            "saved. Recover brings the checked ones back as unsaved changes; nothing is written "
                            "to the game folder until you save.",
                            this);
    text->setWordWrap(true);
    layout->addWidget(text);
    m_List = new QTreeWidget(this);
    m_List->setColumnCount(3);
    m_List->setHeaderLabels({"Document", "Autosaved", "File on disk"});
    m_List->setRootIsDecorated(false);
    for (const Line& line : lines) {
        auto* item = new QTreeWidgetItem(m_List);
        item->setText(0, line.title);
        item->setToolTip(0, line.files);
        item->setText(1, line.savedAt);
        if (!line.problem.isEmpty()) {
            item->setText(2, "damaged: " + line.problem);
            // Clearing ItemIsEnabled greys the row and keeps the user from checking it.
            item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
            item->setCheckState(0, Qt::Unchecked);
        } else {
            // The third column of a sound row only tells whether the file on disk differs from the
            // autosave; the row is checked either way.
            item->setText(2, line.changedOnDisk ? "changed since the autosave" : "as it was");
            item->setCheckState(0, Qt::Checked);
        }
    }
    m_List->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_List->setMinimumWidth(560);
    layout->addWidget(m_List);
    auto* buttons = new QHBoxLayout;
    m_Recover = new QPushButton("Recover", this);
    m_Discard = new QPushButton("Discard", this);
    m_Later = new QPushButton("Later", this);
    m_Recover->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(m_Recover);
    buttons->addWidget(m_Discard);
    buttons->addWidget(m_Later);
    layout->addLayout(buttons);
    // Each button sets m_Choice through Finish before the dialog closes, so GetChoice is valid
    // once exec returns.
    connect(m_Recover, &QPushButton::clicked, this, [this] { Finish(Recover); });
    connect(m_Discard, &QPushButton::clicked, this, [this] { Finish(Discard); });
    connect(m_Later, &QPushButton::clicked, this, [this] { Finish(Later); });
}

void CRecoveryDialog::Finish(Choice choice)
{
    m_Choice = choice;
    // Later rejects, so exec reports Rejected; Recover and Discard both accept, so callers must
    // tell them apart with GetChoice.
    if (choice == Later)
        reject();
    else
        accept();
}

std::vector<int> CRecoveryDialog::Checked() const
{
    std::vector<int> checked;
    // One top-level item is made per line, in order, and the list is not sorted. Row i is
    // therefore lines[i]. Example: A sound and checked, B damaged, C unchecked gives {0, 1}.
    for (int i = 0; i < m_List->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = m_List->topLevelItem(i);
        // A damaged line is discarded with the checked ones when the
        // user discards, but never recovered.
        if (item->checkState(0) == Qt::Checked || !(item->flags() & Qt::ItemIsEnabled))
            checked.push_back(i);
    }
    return checked;
}

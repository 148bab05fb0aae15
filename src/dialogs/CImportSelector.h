#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QListWidget;
class QPushButton;

// "Import Selector": the PPM names of an archive's images, one of which is
// chosen for import. OK stays disabled until a line is chosen.
class CImportSelector : public QDialog {
    Q_OBJECT
public:
    // initial: the line chosen when the dialog opens (-1: none).
    explicit CImportSelector(const std::vector<std::string>& names, QWidget* parent = nullptr, int initial = -1);

    // The chosen line's position; -1 while none is.
    int m_Selected = -1;

    QListWidget* List() const { return m_List; }
    QPushButton* OkButton() const { return m_Ok; }

private:
    QListWidget* m_List;
    QPushButton* m_Ok;
};

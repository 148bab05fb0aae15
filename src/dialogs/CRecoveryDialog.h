#pragma once

#include <QDialog>
#include <QString>

#include <vector>

class QPushButton;
class QTreeWidget;

// "Recover Unsaved Work": the documents an editor that was killed left in
// the recovery folder, one line each (file, time of the last autosave,
// whether the file on disk changed since), checked to be acted on.
// Recover brings the checked ones back, Discard deletes them, Later keeps
// everything for the next start. Lines whose data is damaged are shown
// greyed with the reason; they cannot be recovered, only discarded.
class CRecoveryDialog : public QDialog {
    Q_OBJECT
public:
    struct Line {
        QString title;
        QString files;   // the files it stands for, one per line
        QString savedAt; // when it was autosaved, as text
        bool changedOnDisk = false;
        QString problem; // empty when it can be recovered
    };
    enum Choice { Later = 0, Recover = 1, Discard = 2 };

    explicit CRecoveryDialog(const std::vector<Line>& lines, QWidget* parent = nullptr);

    Choice GetChoice() const { return m_Choice; }
    // The lines checked when the dialog closed (indexes into lines).
    std::vector<int> Checked() const;

    QPushButton* RecoverButton() const { return m_Recover; }
    QPushButton* DiscardButton() const { return m_Discard; }
    QPushButton* LaterButton() const { return m_Later; }
    QTreeWidget* List() const { return m_List; }

private:
    void Finish(Choice choice);
    QTreeWidget* m_List;
    QPushButton* m_Recover;
    QPushButton* m_Discard;
    QPushButton* m_Later;
    Choice m_Choice = Later;
};

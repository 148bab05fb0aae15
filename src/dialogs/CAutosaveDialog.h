#pragma once

#include <QDialog>

class QSpinBox;

// "Autosave": how often the unsaved work of open documents is written for
// recovery after a crash, in seconds; 0 turns it off. The caller sets the
// value with SetSeconds before running the dialog and reads m_Seconds after
// OK.
class CAutosaveDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxSeconds = 86400;

    explicit CAutosaveDialog(QWidget* parent = nullptr);

    void SetSeconds(int seconds);
    int m_Seconds = 0;

    QSpinBox* SecondsField() const { return m_SecondsEdit; }

    void accept() override;

private:
    QSpinBox* m_SecondsEdit;
};

#pragma once

#include <QDockWidget>

class QPlainTextEdit;

// The output bar: a multi-line text control showing what the program writes
// to its standard output and error streams.
class COutput : public QDockWidget {
    Q_OBJECT
public:
    explicit COutput(QWidget* parent = nullptr);
    QPlainTextEdit* Edit() const { return m_Edit; }

private:
    QPlainTextEdit* m_Edit;
};

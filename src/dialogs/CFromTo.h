#pragma once

#include <QDialog>

class QLineEdit;

// "From/To Selection": two whole numbers. The caller sets both with
// SetValues before running the dialog and reads m_From and m_To after OK. OK with text that is
// not a whole number says so and keeps the dialog open.
class CFromTo : public QDialog {
    Q_OBJECT
public:
    explicit CFromTo(QWidget* parent = nullptr);

    void SetValues(int from, int to);
    int m_From = 0;
    int m_To = 0;

    QLineEdit* FromField() const { return m_FromEdit; }
    QLineEdit* ToField() const { return m_ToEdit; }

    // Parses a whole number as the dialog accepts it (blanks around it
    // allowed, an optional sign, digits, within the range of int).
    static bool ParseInteger(const QString& text, int& value);

    void accept() override;

private:
    QLineEdit* m_FromEdit;
    QLineEdit* m_ToEdit;
};

#pragma once

#include <QDialog>

class QLineEdit;
class QGridLayout;
class QHBoxLayout;

// "Edit Point": X, Y and Z of a point. A value the user did not change comes
// back exactly as it went in; a changed one must be a number, or OK is
// refused and the dialog stays open.
class CPointEdit : public QDialog {
    Q_OBJECT
public:
    explicit CPointEdit(QWidget* parent = nullptr);

    void SetValues(double x, double y, double z);
    double m_X = 0.0;
    double m_Y = 0.0;
    double m_Z = 0.0;

    QLineEdit* Field(int i) const { return m_Edits[i]; }

    void accept() override;

protected:
    // Reads the fields into values (unchanged fields keep their exact
    // value); false, with the first bad field focused, when one is not a
    // number.
    bool ReadFields(double values[3]) const;
    QHBoxLayout* m_Buttons;

private:
    QLineEdit* m_Edits[3];
    QString m_Shown[3];
};

#pragma once

#include <QDialog>

class CM3dInfo;
class CZelkaEditorDoc;
class QLineEdit;
class QListWidget;
class QPushButton;

// "M3dInfoEditor": the position of an object info block and the names of
// the sub-objects it places. "Make View Center" makes the position the
// track's look point at once, whatever the dialog's result.
class CM3dInfoEditor : public QDialog {
    Q_OBJECT
public:
    CM3dInfoEditor(CZelkaEditorDoc* document, CM3dInfo* block, QWidget* parent = nullptr);

    // Shows X, Y and Z in the fields (6 significant digits).
    void SetValues(float x, float y, float z);

    float m_X = 0.0f;
    float m_Y = 0.0f;
    float m_Z = 0.0f;
    float m_OffsetX = 0.0f;
    float m_OffsetY = 0.0f;
    float m_OffsetZ = 0.0f;

    QLineEdit* Field(int i) const { return m_Edits[i]; }
    QListWidget* SubFiles() const { return m_List; }
    QPushButton* MakeViewCenterButton() const { return m_Center; }

    void OnMakeViewCenter();
    void accept() override;

private:
    // Reads the fields into X, Y and Z; false (saying so, the bad field
    // focused, the values as they were) when one is not a number.
    bool ReadFields();

    CZelkaEditorDoc* m_Document;
    CM3dInfo* m_Block;
    QLineEdit* m_Edits[3];
    QListWidget* m_List;
    QPushButton* m_Center;
};

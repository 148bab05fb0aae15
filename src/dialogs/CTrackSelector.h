#pragma once

#include <QDialog>

class QCheckBox;
class QListWidget;
class QPushButton;

// "Track Selector": the tracks found in the game directory's track folder,
// with the "Load Textures" check box.
class CTrackSelector : public QDialog {
    Q_OBJECT
public:
    explicit CTrackSelector(const QString& gameDirectory, QWidget* parent = nullptr);

    // Names listed for the files of a folder: each name up to its first
    // ".bfp" (case-sensitive), empty when it has none; sorted.
    static QStringList TrackNames(const QString& gameDirectory);

    QString m_GameDirectory;
    QString m_SelectedTrack;
    int m_LoadTextures = 0;
    bool m_EnableLoadTextures = false;
    // OK stays disabled until a track is chosen.
    bool m_RequireTrack = false;
    // Whether a line of the list is chosen.
    bool HasTrack() const;

    QListWidget* List() const { return m_List; }
    QCheckBox* LoadTexturesBox() const { return m_Check; }
    QPushButton* OkButton() const { return m_Ok; }

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The chosen track follows the list's selection; OK with it.
    void SelectionChanged();
    // Says in the output window where tracks were looked for and why none
    // were found.
    static void TellWhereTracksWereLookedFor(const QString& gameDirectory);

    QListWidget* m_List;
    QCheckBox* m_Check;
    QPushButton* m_Ok;
};

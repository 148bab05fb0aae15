#pragma once

#include <QObject>
#include <QString>

#include <map>

class CDocument;
class CRecoveryFolder;
class QTimer;

// Writes the unsaved data of modified documents into the recovery folder:
// after the edits have been idle for a moment, and at most every interval
// seconds per document; never while a drag is going on. A document that is
// saved, back at its save point, or closed loses its recovery data.
class CAutosave : public QObject {
    Q_OBJECT
public:
    // How long the edits must rest before an autosave, in milliseconds.
    static constexpr int kIdleMs = 1500;
    static constexpr int kDefaultSeconds = 30;

    explicit CAutosave(CRecoveryFolder& folder, QObject* parent = nullptr);
    ~CAutosave() override;

    // 0 turns autosaving off (and removes what was written).
    void SetInterval(int seconds);
    int Interval() const { return m_Seconds; }

    // Follows doc from now on, until it is destroyed.
    void Watch(CDocument* doc);
    // Writes every modified document now; false when any write failed.
    bool SaveAllNow();
    // Writes doc now (when modified); false when the write failed.
    bool SaveNow(CDocument* doc);
    // The key of doc's data in the recovery folder.
    QString KeyOf(CDocument* doc) const;

signals:
    // A document's data was written (for tests and the status bar).
    void Saved(CDocument* doc);

private:
    struct Watched {
        QString key;
        QTimer* timer = nullptr;
        qint64 lastWrite = 0; // ms since the epoch; 0: never
        int listener = 0;
    };
    void Changed(CDocument* doc);
    void TimerFired(CDocument* doc);
    void Drop(CDocument* doc);

    CRecoveryFolder& m_Folder;
    int m_Seconds = kDefaultSeconds;
    int m_Next = 1;
    std::map<CDocument*, Watched> m_Watched;
};

#pragma once

#include <QObject>

#include <string>

class QPlainTextEdit;
class QTimer;

// The text of the output window. A line goes into the window in one piece
// once it is ended; the start of a line not yet ended waits for its end or
// for the event loop's next turn (before the window draws again), so that a
// long line written in many small pieces is laid out once, not once for
// every piece. The newest line is kept in view.
class COutputText : public QObject {
    Q_OBJECT
public:
    // The one of edit, made on first use; edit owns it.
    static COutputText* For(QPlainTextEdit* edit);

    // Bytes as the streams wrote them (UTF-8, else Latin-1), line feeds
    // ending lines; carriage returns are dropped.
    void Append(const std::string& bytes);
    // Shows the start of a line that waits for its end.
    void Flush();
    std::size_t Waiting() const { return m_Pending.size(); }

private:
    explicit COutputText(QPlainTextEdit* edit);
    void Insert(const std::string& bytes);

    QPlainTextEdit* m_Edit;
    std::string m_Pending;
    QTimer* m_FlushTimer;
};

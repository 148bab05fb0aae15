/*
 * Writes modified documents to the recovery folder once they have rested, and removes their
 * recovery data when they are saved, undone to the save point or closed. Each watched document has
 * an entry in m_Watched with a key, a single-shot timer and the time of its last write. Command
 * stack events and the modified flag restart the idle wait through Changed; when the timer fires,
 * TimerFired spaces writes at least m_Seconds apart and SaveNow writes. An interval of zero turns
 * saving off.
 */
#include "CAutosave.h"

#include "CCoreServices.h"
#include "CDocument.h"
#include "CRecoveryFolder.h"

#include <QDateTime>
#include <QTimer>

#include <algorithm>
#include <ostream>

// The folder is held by reference, so it must outlive this object.
CAutosave::CAutosave(CRecoveryFolder& folder, QObject* parent) : QObject(parent), m_Folder(folder) {}

CAutosave::~CAutosave()
{
    // Disconnecting first keeps the documents' destroyed and ModifiedChanged signals from reaching
    // this object while it is torn down.
    for (auto& [doc, w] : m_Watched) {
        disconnect(doc, nullptr, this, nullptr);
        delete w.timer;
    }
}

void CAutosave::SetInterval(int seconds)
{
    // Negative values clamp to 0. Zero stops every timer and removes all recovery data; otherwise
    // modified documents are re-armed at once.
    m_Seconds = std::max(0, seconds);
    for (auto& [doc, w] : m_Watched) {
        w.timer->stop();
        if (m_Seconds == 0)
            m_Folder.Remove(w.key.toStdString());
        else if (doc->IsModified())
            Changed(doc);
    }
}

void CAutosave::Watch(CDocument* doc)
{
    // Null and already watched documents are ignored, so each document gets one key, such as doc-0
    // and then doc-1.
    if (!doc || m_Watched.count(doc))
        return;
    Watched& w = m_Watched[doc];
    w.key = QString("doc-%1").arg(m_Next++);
    w.timer = new QTimer(this);
    // Single-shot: each restart in Changed pushes the write later, so it happens only after
    // kIdleMs without changes.
    w.timer->setSingleShot(true);
    connect(w.timer, &QTimer::timeout, this, [this, doc] { TimerFired(doc); });
    // Every step of the history, and marks set by hand, restart the wait.
    w.listener = doc->Commands().AddListener([this, doc](CCommandStack::Event, const CCommand*) { Changed(doc); });
    connect(doc, &CDocument::ModifiedChanged, this, [this, doc] { Changed(doc); });
    connect(doc, &QObject::destroyed, this, [this, doc] { Drop(doc); });
}

void CAutosave::Drop(CDocument* doc)
{
    auto it = m_Watched.find(doc);
    if (it == m_Watched.end())
        return;
    // Closed without saving (or saved): its data goes.
    m_Folder.Remove(it->second.key.toStdString());
    delete it->second.timer;
    m_Watched.erase(it);
}

void CAutosave::Changed(CDocument* doc)
{
    auto it = m_Watched.find(doc);
    if (it == m_Watched.end())
        return;
    Watched& w = it->second;
    if (!doc->IsModified()) {
        // Saved, or undone back to the save point.
        w.timer->stop();
        m_Folder.Remove(w.key.toStdString());
        return;
    }
    if (m_Seconds > 0)
        w.timer->start(kIdleMs);
}

void CAutosave::TimerFired(CDocument* doc)
{
    auto it = m_Watched.find(doc);
    if (it == m_Watched.end() || m_Seconds == 0 || !doc->IsModified())
        return;
    Watched& w = it->second;
    // A drag goes on undisturbed: the data is written once it rests.
    if (doc->Commands().IsDragOpen()) {
        w.timer->start(kIdleMs);
        return;
    }
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 due = w.lastWrite + static_cast<qint64>(m_Seconds) * 1000;
    // A lastWrite of 0 means never written, so the first write is not delayed; otherwise the timer
    // waits out the rest of the interval. For example, a 60 s interval with 20 s since the last
    // write gives 40000 ms; the one-day cap keeps the value within an int.
    if (w.lastWrite != 0 && now < due) {
        w.timer->start(static_cast<int>(std::min<qint64>(due - now, 24 * 3600 * 1000)));
        return;
    }
    SaveNow(doc);
}

bool CAutosave::SaveAllNow()
{
    bool all = true;
    std::vector<CDocument*> docs;
    // Documents are copied out first because SaveNow emits Saved, and slots reacting to it might
    // change m_Watched; SaveNow is called before && so every document is still tried after a
    // failure.
    for (auto& [doc, w] : m_Watched)
        docs.push_back(doc);
    for (CDocument* doc : docs)
        all = SaveNow(doc) && all;
    return all;
}

bool CAutosave::SaveNow(CDocument* doc)
{
    auto it = m_Watched.find(doc);
    if (it == m_Watched.end() || !doc->IsModified())
        return true;
    Watched& w = it->second;
    w.timer->stop();
    // The writers' trace lines ("Writing files ...") are for saves the
    // user asked for, not for this.
    std::ostream& out = CCoreServices::Out();
    // A stream with no buffer discards what is written to it; the real stream is restored before
    // anything is reported.
    std::ostream quiet(nullptr);
    CCoreServices::SetOut(&quiet);
    std::vector<CDocument::FileData> files = doc->FilesToSave();
    CCoreServices::SetOut(&out);
    if (files.empty())
        return true;
    CRecoveryFolder::Document description;
    description.title = doc->GetTitle().toStdString();
    description.open = doc->OpenedAs();
    std::vector<const std::vector<std::uint8_t>*> data;
    for (const CDocument::FileData& f : files) {
        CRecoveryFolder::File file;
        file.role = f.role;
        file.original = f.path;
        description.files.push_back(file);
        // These pointers stay valid because files lives until Write returns.
        data.push_back(&f.bytes);
    }
    doc->DescribeOpening(description.dir, description.name, description.textures);
    std::string error;
    // Set before Write, so a failed write also waits a full interval before TimerFired tries
    // again.
    w.lastWrite = QDateTime::currentMSecsSinceEpoch();
    if (!m_Folder.Write(w.key.toStdString(), description, data, &error)) {
        out << "Autosave of " << description.title << " failed: " << error << std::endl;
        return false;
    }
    emit Saved(doc);
    return true;
}

QString CAutosave::KeyOf(CDocument* doc) const
{
    auto it = m_Watched.find(doc);
    // A document that is not watched gives an empty key.
    return it == m_Watched.end() ? QString() : it->second.key;
}

/*
 * Lists the track names found in the game folder's track folder and lets the user pick one. The
 * caller sets m_RequireTrack and m_EnableLoadTextures after construction. showEvent applies them
 * to the OK button and check box. The list's selection drives m_SelectedTrack and OK. accept reads
 * the selection again and stores the check box as m_LoadTextures.
 */
#include "CTrackSelector.h"

#include "CGameFolder.h"
#include "CPathResolver.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <iostream>

CTrackSelector::CTrackSelector(const QString& gameDirectory, QWidget* parent)
    : QDialog(parent), m_GameDirectory(gameDirectory)
{
    setWindowTitle("Track Selector");
    auto* layout = new QVBoxLayout(this);
    m_List = new QListWidget(this);
    m_List->setSortingEnabled(true);
    layout->addWidget(m_List);
    m_Check = new QCheckBox("Load Textures", this);
    layout->addWidget(m_Check);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    m_Ok = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &CTrackSelector::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CTrackSelector::reject);
    m_List->setSelectionMode(QAbstractItemView::SingleSelection);
    // When no name is found, the folder and the reason are written to stderr.
    const QStringList names = TrackNames(gameDirectory);
    m_List->addItems(names);
    if (names.isEmpty())
        TellWhereTracksWereLookedFor(gameDirectory);
    // Nothing is chosen at the start, so a track is only ever picked by the user.
    m_List->setCurrentRow(-1);
    m_List->clearSelection();
    // OK follows the selection itself: a click on the row that is already
    // current selects it without changing the current row.
    connect(m_List->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { SelectionChanged(); });
    // The selection is read again before closing. accept checks the rule once more, so a
    // double-click on nothing with m_RequireTrack set leaves the dialog open.
    connect(m_List, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) {
        SelectionChanged();
        if (!m_RequireTrack || HasTrack())
            accept();
    });
    m_SelectedTrack.clear();
}

void CTrackSelector::SelectionChanged()
{
    const QList<QListWidgetItem*> selected = m_List->selectedItems();
    // Single selection mode means the first selected item is the only one.
    m_SelectedTrack = selected.isEmpty() ? QString() : selected.first()->text();
    if (m_RequireTrack)
        m_Ok->setEnabled(HasTrack());
}

QStringList CTrackSelector::TrackNames(const QString& gameDirectory)
{
    QString folder = QString::fromStdString(CPathResolver::Map(CGameFolder::TracksFolder(gameDirectory.toStdString())));
    QDir dir(folder);
    QStringList names;
    for (const QString& file : dir.entryList(QDir::Files)) {
        // The pattern *.bfp matches any case of the extension; the name is
        // cut at the first ".bfp" exactly.
        if (!file.endsWith(".bfp", Qt::CaseInsensitive))
            continue;
        // indexOf is case-sensitive while endsWith is not. "Oval.bfp" gives "Oval", "a.bfp.bfp"
        // gives "a", but "Oval.BFP" finds no ".bfp" and is listed as an empty name.
        int at = file.indexOf(".bfp");
        names << (at < 0 ? QString() : file.left(at));
    }
    names.sort();
    return names;
}

void CTrackSelector::TellWhereTracksWereLookedFor(const QString& gameDirectory)
{
    // An empty list says nothing by itself: a game folder one level too
    // high, or cut short, is the usual cause.
    const QString folder = QDir::toNativeSeparators(
        QString::fromStdString(CPathResolver::Map(CGameFolder::TracksFolder(gameDirectory.toStdString()))));
    // The message tells a missing folder apart from an existing folder with no .bfp file.
    const QString why = QDir(folder).exists() ? QString("holds no track (no .bfp file)") : QString("does not exist");
    std::cerr << "No tracks: " << folder.toStdString() << " " << why.toStdString() << "; the game folder is "
              << QDir::toNativeSeparators(gameDirectory).toStdString()
              << " (set it with Edit Zelka Location: the folder the game is installed in)." << std::endl;
}

void CTrackSelector::showEvent(QShowEvent* event)
{
    m_Check->setEnabled(m_EnableLoadTextures);
    // The flags are applied here rather than in the constructor because the caller sets them after
    // constructing.
    m_Ok->setEnabled(!m_RequireTrack || HasTrack());
    QDialog::showEvent(event);
}

bool CTrackSelector::HasTrack() const { return !m_List->selectedItems().isEmpty(); }

void CTrackSelector::accept()
{
    SelectionChanged();
    // Stays open when a track is required and none is selected, for example when Enter is pressed
    // on an empty selection.
    if (m_RequireTrack && !HasTrack())
        return;
    m_LoadTextures = m_Check->isChecked() ? 1 : 0;
    QDialog::accept();
}

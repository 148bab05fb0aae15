/*
 * Holds one texture archive as a document. Opening reads it with load warnings, and saving goes
 * through CFileSaver. Export PPM and Import PPM are registered in the command table. An import
 * runs as an undoable command. After any change to the images, ImagesChanged repaints the views
 * and pushes the new pixels into each open track's copies of the archive. A copy is chosen when
 * its image names and sizes all match.
 */
#include "CBfaImageDocument.h"

#include "CBfa.h"
#include "CBfaImage.h"
#include "CBusyCursor.h"
#include "CCoreServices.h"
#include "CEditorPrompts.h"
#include "CFileDialogs.h"
#include "CFileSaver.h"
#include "CImportPPMCommand.h"
#include "CLoadWarnings.h"
#include "CReport.h"
#include "CZelkaEditorDoc.h"
#include "CCommandIds.h"
#include "CText.h"
#include "IPrompts.h"

#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <ostream>

CBfaImageDocument::CBfaImageDocument() : CDocument(ImageArchive), m_Archive(std::make_unique<CBfa>())
{
    AddCommands();
    // An import undone or redone changes the pictures as the import did.
    Commands().AddListener([this](CCommandStack::Event event, const CCommand*) {
        if (event == CCommandStack::Event::Undone || event == CCommandStack::Event::Redone)
            ImagesChanged();
    });
}

CBfaImageDocument::~CBfaImageDocument() = default;

bool CBfaImageDocument::OnOpenDocument(const QString& qpath)
{
    const std::string path = qpath.toStdString();
    {
        // The braces end the warnings' scope before the file is listed in the tree.
        CLoadWarnings warnings(path);
        CReport report;
        // The archive is read from the shell's read path for the file, while the warnings and the
        // tree text use the document's own path.
        if (!m_Archive->Open(Shell().ReadPathFor(path), &report)) {
            warnings.Discard();
            CEditorPrompts::Show(report);
            return false;
        }
        // An archive that ends early still opens, with the partial images kept and a warning
        // added.
        if (!m_Archive->IsComplete())
            warnings.Add(path + " ends early; only the whole images and rows in it are kept");
    }
    ListFile(*m_Archive, CText::Format("Zelka File %s", path.c_str()));
    return true;
}

bool CBfaImageDocument::OnSaveDocument(const QString& path)
{
    // As every save: the replaced archive is kept as a backup first.
    return CFileSaver::Save(path.toStdString(), [this](const std::string& to) {
        CReport report;
        // The archive is written to the path CFileSaver hands over, and the report is shown
        // whether or not the write succeeded.
        const bool saved = m_Archive->Save(to, nullptr, &report);
        CEditorPrompts::Show(report);
        return saved;
    });
}

void CBfaImageDocument::Renamed(const QString&)
{
    if (Tree() && m_Archive->GetTreeEntry())
        Tree()->SetEntryText(m_Archive->GetTreeEntry(),
                             CText::Format("Zelka File %s", GetPathName().toStdString().c_str()));
}

std::vector<CDocument::FileData> CBfaImageDocument::FilesToSave()
{
    // One entry with role "archive": the bytes the archive would serialize to right now.
    return {{"archive", GetPathName().toStdString(), m_Archive->Serialize()}};
}

bool CBfaImageDocument::ExportPPM(const QString& chosen)
{
    const std::string path = chosen.toStdString();
    CBusyCursor busy;
    bool all = m_Archive->ExportPPM(path, [this](int done, int total) {
        Shell().ShowProgress(QString("Exporting image %1 of %2...").arg(done).arg(total), done, total);
    });
    // The progress display is cleared with empty text and zero counts once the export ends.
    Shell().ShowProgress(QString(), 0, 0);
    const int n = m_Archive->GetImageCount();
    // For n images, the message names the first file (index 0) and, when n > 1, the name of the
    // last one (index n-1). With n = 1 only the first is named.
    if (n > 0)
        CCoreServices::Out() << "Exported " << n << " images: " << CBfa::PPMPath(path, 0)
                             << (n > 1 ? " to " + CBfa::PPMName(CBfa::PPMBase(path), n - 1) : std::string())
                             << (all ? "" : " (some could not be written)") << std::endl;
    return all;
}

bool CBfaImageDocument::ImportPPM(const QString& chosen)
{
    // Which image to replace ("Import Selector") and whether to rebuild its
    // palette; nothing is imported when the user cancels.
    const CBfa::ImportChoice choice = m_Archive->ChooseImport(chosen.toStdString());
    IPrompts& prompts = CEditorPrompts::Get();
    const int index = prompts.ChooseFromList("Import Selector", choice.names, choice.initial);
    bool done = false;
    // -1 from a cancel and any index past the last image both skip the import.
    if (index >= 0 && index < m_Archive->GetImageCount()) {
        // The palette question is asked only once an image has been chosen.
        const bool reset = prompts.YesNo(CBfa::PaletteQuestion());
        CReport report;
        // Do reports whether the command ran; the command fills the report, which is shown
        // afterwards.
        done = Commands().Do(std::make_unique<CImportPPMCommand>(m_Archive.get(), choice.path, index, reset, &report));
        CEditorPrompts::Show(report);
    }
    // Views are refreshed even when nothing was imported.
    ImagesChanged();
    return done;
}

void CBfaImageDocument::ImagesChanged()
{
    UpdateAllViews();
    // A track drawn with its own copy of this archive takes the new pictures
    // over; its views draw them through the images' revisions.
    for (CDocument* doc : Shell().OpenDocuments()) {
        auto* track = dynamic_cast<CZelkaEditorDoc*>(doc);
        if (!track)
            continue;
        bool changed = false;
        // Empty slots and this document's own archive are skipped; only copies matching by names
        // and sizes receive pixels.
        for (int a = 0; a < track->m_Textures.GetCount(); ++a)
            if (CBfa* copy = track->m_Textures.GetAt(a))
                if (copy != m_Archive.get() && SameImages(*copy, *m_Archive))
                    changed |= CopyImages(*m_Archive, *copy);
        // The revision is raised once per track, however many of its copies changed.
        if (changed)
            ++track->m_TextureRevision;
        doc->UpdateAllViews();
    }
}

bool CBfaImageDocument::SameImages(const CBfa& a, const CBfa& b)
{
    // Counts must match first. Then each index must hold images on both sides with equal name,
    // width and height. A null image on either side makes the archives differ.
    if (a.GetImageCount() != b.GetImageCount())
        return false;
    for (int i = 0; i < a.GetImageCount(); ++i) {
        const CBfaImage* x = a.GetImage(i);
        const CBfaImage* y = b.GetImage(i);
        if (!x || !y || x->GetName() != y->GetName() || x->GetWidth() != y->GetWidth() ||
            x->GetHeight() != y->GetHeight())
            return false;
    }
    return true;
}

bool CBfaImageDocument::CopyImages(const CBfa& from, CBfa& to)
{
    bool changed = false;
    for (int i = 0; i < from.GetImageCount(); ++i) {
        const CBfaImage* source = from.GetImage(i);
        CBfaImage* target = to.GetImage(i);
        if (!source || !target)
            continue;
        // The four-iterator std::equal also compares lengths, so pixel buffers of different sizes
        // count as different.
        if (std::equal(source->PixelData(), source->PixelData() + source->PixelCount(), target->PixelData(),
                       target->PixelData() + target->PixelCount()) &&
            source->GetRGBA() == target->GetRGBA())
            continue;
        // The palette and pixels are copied before BuildRGBA, because the RGBA data is rebuilt
        // from them.
        target->m_Palette = source->m_Palette;
        target->Pixels() = source->CopyPixels();
        target->BuildRGBA();
        changed = true;
    }
    return changed;
}

QString CBfaImageDocument::OwnFolder() const
{
    return GetPathName().isEmpty() ? QString() : QFileInfo(GetPathName()).absolutePath();
}

void CBfaImageDocument::AddCommands()
{
    CommandTable().Add(ID_EXPORT_PPM, [this] {
        // The archive's name is proposed: Track.bfa exports Track_0.ppm on.
        CFileDialogs::Place place;
        place.key = "ExportPPM";
        place.fallback = OwnFolder();
        // baseName stops at the first dot, so "Track.v2.bfa" proposes "Track.ppm".
        const QString name = GetPathName().isEmpty() ? QString("*.ppm") : QFileInfo(GetPathName()).baseName() + ".ppm";
        const QString chosen =
            CFileDialogs::Save(Shell().DialogParent(), "Export PPM", name, "ppm", "Portable Pixmap (*.ppm)", place);
        if (!chosen.isEmpty())
            ExportPPM(chosen);
    });
    CommandTable().Add(ID_IMPORT_PPM, [this] {
        // Where the pictures were last exported, unless an import was made
        // since.
        CFileDialogs::Place place;
        place.key = "ImportPPM";
        // Import falls back to the last export folder, then to the archive's folder; the
        // "ImportPPM" key takes over once an import has been made.
        place.fallback = CFileDialogs::LastFolder("ExportPPM");
        if (place.fallback.isEmpty())
            place.fallback = OwnFolder();
        const QString chosen =
            CFileDialogs::Open(Shell().DialogParent(), "Import PPM", "*.ppm", "ppm", "Portable Pixmap (*.ppm)", place);
        if (!chosen.isEmpty())
            ImportPPM(chosen);
    });
}

/*
 * Implements the track document. It loads the big, keep, free and damage files, lists each in the
 * object tree, and saves its own file plus the set's keep file. It also draws in 3D and in plan,
 * picks and edits points, and registers the view commands. Point work goes through ForEachPoint,
 * which walks keep points, AI lines and placed model vertices in a fixed order. Data changes go
 * through DataChanged or KeepDataChanged, which bump the render generation before views update.
 * m_FileIsKeep is set on open and rename, and SavesKeepTo consults it to decide whether a save
 * writes keep data or models.
 */
#include "CZelkaEditorDoc.h"

#include "CBusyCursor.h"

#include "CBfa.h"
#include "CBfaImage.h"
#include "CBfp.h"
#include "CBfpKeep.h"
#include "CDam.h"
#include "CLapFile.h"
#include "CLapRenderer.h"
#include "CWall.h"
#include "CCamera.h"
#include "CCommandIds.h"
#include "CCoreServices.h"
#include "CEditorPrompts.h"
#include "CReport.h"
#include "CDialogRunner.h"
#include "CFileIO.h"
#include "CFileKind.h"
#include "IPrompts.h"
#include "CM3d.h"
#include "CM3dInfo.h"
#include "CM3dSubObject.h"
#include "CPicker.h"
#include "CPlanCache.h"
#include "CPointEdit.h"
#include "CRenderGeneration.h"
#include "CSceneRenderers.h"
#include "CText.h"
#include "CFileSaver.h"
#include "CTrackSetSaver.h"
#include "CEditCommands.h"
#include "CLookPointCommand.h"
#include "CVertex.h"
#include "CLoadWarnings.h"

#include <GL/gl.h>

#include <QDialog>
#include <QFileInfo>
#include <QTimer>

#include <ostream>

// m_Track, m_Keep and the plan cache are made here, so later code dereferences them without
// checks. AddCommands binds the view commands to this.
CZelkaEditorDoc::CZelkaEditorDoc(int kind) : CDocument(kind)
{
    m_Track = std::make_unique<CBfp>(this);
    m_Keep = std::make_unique<CBfpKeep>();
    m_Free = std::make_unique<CBfp>(this);
    m_PlanCache = std::make_unique<CPlanCache>();
    AddCommands();
}

CZelkaEditorDoc::~CZelkaEditorDoc()
{
    // m_SelectedPoint can point into track or keep data, so it is cleared before that data is
    // released.
    m_SelectedPoint = nullptr;
    m_Track.reset();
    m_Keep.reset();
    m_Free.reset();
    m_DamageFile.reset();
    m_Damage = nullptr;
    m_Laps.RemoveAll();
    m_Textures.RemoveAll();
}

void CZelkaEditorDoc::UpdateAllViews() { CDocument::UpdateAllViews(); }

void CZelkaEditorDoc::DataChanged()
{
    // Bumps the whole generation. KeepDataChanged bumps only the keep part, so the models' cached
    // geometry survives.
    CRenderGeneration::Bump();
    UpdateAllViews();
}

void CZelkaEditorDoc::KeepDataChanged()
{
    CRenderGeneration::BumpKeep();
    UpdateAllViews();
}

void CZelkaEditorDoc::DraggedPointMoved()
{
    // While a drag is on, only the moving point's generation changes. Otherwise all keep data
    // counts as changed.
    if (m_MovingPoint)
        CRenderGeneration::BumpKeepPoint(m_MovingPoint);
    else
        CRenderGeneration::BumpKeep();
    UpdateAllViews();
}

bool CZelkaEditorDoc::OnOpenDocument(const QString& qpath)
{
    const std::string path = qpath.toStdString();
    if (!CFileIO::Exists(path))
        return false;
    // The file name tells a keep file, not the folders it is in; a track's
    // model file is one whatever its name, and models named as a keep file
    // are read as the big file they are (and said so).
    std::string note;
    // With m_ModelsByRole set, the file is read as a big file whatever its name. The note from
    // ForReading is reported only on that path.
    m_FileIsKeep = !m_ModelsByRole && CFileKind::ForReading(path, &note) == CFileKind::Keep;
    if (!m_FileIsKeep) {
        std::string error;
        CLoadWarnings warnings(path);
        if (!note.empty())
            warnings.Add(note);
        // Data is read from the shell's chosen path, while warnings and the tree text use the path
        // that was opened.
        if (!m_Track->Load(Shell().ReadPathFor(path), &error)) {
            // On failure, gathered warnings are dropped and the error is kept for LoadError.
            warnings.Discard();
            m_LoadError = error;
            return false;
        }
        for (const std::string& line : m_Track->LoadWarnings())
            warnings.Add(path + " " + line);
        ListFile(*m_Track, CText::Format("Zelka File %s", path.c_str()));
    } else {
        LoadKeepFile(path);
    }
    return true;
}

bool CZelkaEditorDoc::OnSaveDocument(const QString& qpath)
{
    const std::string path = qpath.toStdString();
    // A file that is replaced is kept as a backup first.
    const bool keep = SavesKeepTo(path);
    // The kind is fixed from path before the save. The lambda writes that kind to whatever file
    // name CFileSaver::Save hands it.
    return CFileSaver::Save(path, [&](const std::string& to) { return keep ? SaveKeep(to) : SaveTrack(to); });
}

std::vector<CDocument::FileData> CZelkaEditorDoc::FilesToSave()
{
    std::vector<FileData> files;
    const std::string path = GetPathName().toStdString();
    // A keep-only document yields one keep entry. A track yields its models when it has any, plus
    // the set's keep file when that is a separate, non-empty file.
    if (m_FileIsKeep) {
        files.push_back({"keep", path, m_Keep->Serialize()});
        return files;
    }
    if (m_Track->GetModelCount() > 0)
        files.push_back({"track", path, m_Track->Serialize()});
    if (!m_KeepPath.empty() && m_KeepPath != path && !m_Keep->IsEmpty())
        files.push_back({"keep", m_KeepPath, m_Keep->Serialize()});
    return files;
}

std::string CZelkaEditorDoc::OpenedAs() const
{
    if (!m_SetName.empty())
        return "set";
    // A car mode of 1 gives "car"; any other value gives "file".
    return m_CarMode == 1 ? "car" : "file";
}

bool CZelkaEditorDoc::SavesAllData(const QString& path) const
{
    // A keep save writes no models, so it is complete only when there are none.
    if (SavesKeepTo(path.toStdString()))
        return m_Track->GetModelCount() == 0;
    if (m_Keep->IsEmpty())
        return true;
    // The keep data that this save leaves out is all there already when
    // its file holds exactly what it would be written as (only the big
    // file was edited).
    std::vector<std::uint8_t> onDisk;
    // A missing keep path or an unreadable file counts as not all saved.
    return !m_KeepPath.empty() && CFileIO::ReadAll(m_KeepPath, onDisk) && onDisk == m_Keep->Serialize();
}

void CZelkaEditorDoc::Renamed(const QString& oldPath)
{
    const std::string path = GetPathName().toStdString();
    ITreeSink* tree = Tree();
    // A new name was written as the kind its name says.
    m_FileIsKeep = CFileKind::IsKeepPath(path);
    if (m_FileIsKeep) {
        // The keep file of a track set stays the set's.
        if (m_KeepPath != oldPath.toStdString())
            return;
        m_KeepPath = path;
        if (tree && m_Keep->GetTreeEntry())
            tree->SetEntryText(m_Keep->GetTreeEntry(), CText::Format("Zelka Keep File %s", path.c_str()));
        return;
    }
    if (tree && m_Track->GetTreeEntry())
        tree->SetEntryText(m_Track->GetTreeEntry(), CText::Format("Zelka File %s", path.c_str()));
}

bool CZelkaEditorDoc::SavesKeepTo(const std::string& path) const
{
    // The document's own file is written back as the kind it was read as;
    // another name says by itself what is written there.
    const QString own = GetPathName();
    // Absolute paths are compared, so a relative spelling of the own file still counts as the own
    // file.
    if (!own.isEmpty() &&
        QFileInfo(QString::fromStdString(path)).absoluteFilePath() == QFileInfo(own).absoluteFilePath())
        return m_FileIsKeep;
    return CFileKind::IsKeepPath(path);
}

bool CZelkaEditorDoc::SaveAllFiles()
{
    const std::string path = GetPathName().toStdString();
    CBusyCursor busy;
    // The document's own file, written as the kind it was read as, and the
    // keep file of a track set, as one set.
    CTrackSetSaver saver(*m_Track, *m_Keep, Shell());
    // The own file is queued first and the set's keep file second, which is the order written and
    // reported. The second condition matches FilesToSave.
    if (SavesKeepTo(path))
        saver.AddKeep(path);
    else
        saver.AddTrack(path);
    if (!m_KeepPath.empty() && m_KeepPath != path && !m_Keep->IsEmpty())
        saver.AddKeep(m_KeepPath);
    // Index and count are ignored; the text is e.g. "Saving /t/a.bfp...".
    const bool ok = saver.Save([](const std::string& file, std::size_t,
                                  std::size_t) { return QString("Saving %1...").arg(QString::fromStdString(file)); },
                               [this] {
                                   SetModifiedFlag(false);
                                   Commands().MarkSaved();
                               });
    if (!ok)
        CCoreServices::Out() << "Failed to save " << path << "; the document keeps its changes." << std::endl;
    return ok;
}

bool CZelkaEditorDoc::SaveKeep(const std::string& path)
{
    CReport report;
    const bool saved = m_Keep->Save(path, nullptr, CBfpKeep::SizeNote::Message, &report);
    CEditorPrompts::Show(report);
    return saved;
}

bool CZelkaEditorDoc::SaveTrack(const std::string& path)
{
    CReport report;
    const bool saved = m_Track->Save(path, nullptr, &report);
    CEditorPrompts::Show(report);
    return saved;
}

std::unique_ptr<CBfpKeep> CZelkaEditorDoc::ReadKeepFile(const std::string& path, const std::string& readFrom)
{
    auto keep = std::make_unique<CBfpKeep>();
    CLoadWarnings warnings(path);
    // An empty readFrom reads path itself.
    if (!keep->Load(readFrom.empty() ? path : readFrom)) {
        warnings.Discard();
        return nullptr;
    }
    for (const std::string& line : keep->LoadMessages())
        warnings.Add(line);
    // A short read still returns the data that was read, with a warning.
    if (keep->m_ReadShort)
        warnings.Add(path + " ends early; only what was in it is kept");
    return keep;
}

void CZelkaEditorDoc::LoadKeepFile(const std::string& path)
{
    if (!CFileIO::Exists(path))
        return;
    std::unique_ptr<CBfpKeep> keep = ReadKeepFile(path, Shell().ReadPathFor(path));
    if (!keep)
        return;
    // The selection and the history both refer to the old keep data, so they are dropped before it
    // is replaced.
    m_SelectedPoint = nullptr;
    // The history's steps refer to the keep file they changed.
    Commands().Clear();
    // The old keep entry is removed before the new one is listed, so the tree holds one keep
    // entry.
    if (m_Keep)
        RemoveFileEntry(m_Keep->GetTreeEntry());
    m_Keep = std::move(keep);
    m_KeepPath = path;
    ListFile(*m_Keep, CText::Format("Zelka Keep File %s", path.c_str()));
    DataChanged();
}

void CZelkaEditorDoc::LoadFreeFile(const std::string& path)
{
    if (m_Free)
        RemoveFileEntry(m_Free->GetTreeEntry());
    if (!CFileIO::Exists(path)) {
        CEditorPrompts::Get().Message("Can't find Track_Free file");
        // A missing free file leaves m_Free null. Draw checks for that, and UpdatePlan passes the
        // null pointer on.
        m_Free.reset();
        return;
    }
    // A track opened again lists its objects file once.
    m_Free = std::make_unique<CBfp>(this);
    m_Free->LoadFree(path);
    m_Free->m_SaveFlags = false;
    ListFile(*m_Free, CText::Format("Zelka Free File %s", path.c_str()));
}

void CZelkaEditorDoc::LoadDamageFile(const std::string& path)
{
    auto damage = std::make_unique<CDam>();
    // A damage file that fails to load leaves any earlier one in place.
    if (!damage->Load(path))
        return;
    m_DamageFile = std::move(damage);
    // Non-owning view of m_DamageFile.
    m_Damage = m_DamageFile.get();
    ListFile(*m_Damage, CText::Format("Zelka Damage File %s", path.c_str()));
}

void CZelkaEditorDoc::RefreshTreeTexts()
{
    ITreeSink* tree = Tree();
    if (!tree)
        return;
    // Sub-object points and block entries of each model are refreshed, then the keep points.
    for (int m = 0; m < m_Track->GetModelCount(); ++m) {
        const CM3d* model = m_Track->GetModel(m);
        for (int i = 0; i < model->m_SubObjects.GetCount(); ++i)
            model->m_SubObjects.At<CM3dSubObject>(i)->RefreshPointTexts(*tree);
        for (int i = 0; i < model->m_Blocks.GetCount(); ++i)
            model->m_Blocks.At<CM3dInfo>(i)->RefreshTreeTexts(*tree);
    }
    if (m_Keep)
        m_Keep->RefreshPointTexts(*tree);
}

void CZelkaEditorDoc::AddTextureArchive(std::unique_ptr<CBfa> archive)
{
    m_Textures.Add(std::move(archive));
    // Bumped so the revision that DrawOptions hands the renderers changes.
    ++m_TextureRevision;
}

void CZelkaEditorDoc::AddLap(std::unique_ptr<CLapFile> lap)
{
    m_Laps.Add(std::move(lap));
    UpdateAllViews();
}

bool CZelkaEditorDoc::FindTexture(const std::string& name, CTextureImage& image) const
{
    const CBfaImage* found = m_Textures.FindTexture(name);
    // An image with no pixels counts as not found.
    if (!found || found->GetRGBA().empty())
        return false;
    image.key = found;
    image.width = found->GetWidth();
    image.height = found->GetHeight();
    image.rgba = found->GetRGBA().data();
    image.revision = found->GetRevision();
    // The image needs width*height*4 bytes; for example, 64x32 needs 8192. The product is taken in
    // size_t, and image fields are already set when this returns false.
    if (static_cast<std::size_t>(image.width) * image.height * 4 > found->GetRGBA().size())
        return false;
    return true;
}

void CZelkaEditorDoc::ReportUnknownSurfaceType(int type)
{
    // Each type is reported once per document.
    if (!NoteUnknownSurfaceType(type))
        return;
    std::string text = CText::Format("Unknown type %d", type);
    CCoreServices::Out() << text << std::endl;
    // Not from inside a paint: the box shows once the frame is done.
    QTimer::singleShot(0, [text] { CEditorPrompts::Get().Message(text); });
}

CDrawOptions CZelkaEditorDoc::DrawOptions() const
{
    CDrawOptions o;
    o.fillPolygons = m_FillPolygons != 0;
    o.showPoints = m_ShowPoints != 0;
    o.showGrid = m_ShowGrid != 0;
    o.carMode = m_CarMode != 0;
    o.distanceLevel = m_DistanceLevel;
    o.damageLevel = m_DamageLevel;
    o.textureRevision = m_TextureRevision;
    // The lambda captures this, so the options must not outlive the document.
    o.findTexture = [this](const std::string& name, CTextureImage& image) { return FindTexture(name, image); };
    return o;
}

void CZelkaEditorDoc::Draw(CSceneRenderers& r)
{
    CDrawOptions options = DrawOptions();
    // Drawing order is track, keep, free file, then laps. Only the keep drawing reports unknown
    // surface types.
    r.track.Draw(*m_Track, options, r.textures);
    r.keep.Draw(*m_Keep, options.fillPolygons, [this](int type) { ReportUnknownSurfaceType(type); });
    if (m_Free)
        r.free.Draw(*m_Free, options, r.textures);
    for (int i = 0; i < m_Laps.GetCount(); ++i)
        CLapRenderer::Draw(*m_Laps.At<CLapFile>(i));
}

bool CZelkaEditorDoc::ForEachPoint(const PointKinds& kinds, const PointVisitor& visit) const
{
    const CBfpKeep& keep = *m_Keep;
    // Visits the first n points, stopping at the first false from visit.
    auto all = [&visit](const CVector& points, int n, const CM3dInfo* block) {
        for (int i = 0; i < n; ++i)
            if (!visit(points.At<CVertex>(i), block))
                return false;
        return true;
    };
    // Physical points are capped at the smaller of m_PointCount and the stored count. A count of
    // 120 with 100 stored visits 100.
    if (kinds.physical && !all(keep.m_Points, std::min(keep.m_PointCount, keep.m_Points.GetCount()), nullptr))
        return false;
    // Only the first wall, and only when At yields one.
    if (kinds.boundary)
        if (const CWall* wall = keep.m_Walls.At<CWall>(0))
            if (!all(wall->m_Points, wall->m_Points.GetCount(), nullptr))
                return false;
    for (int l = 0; l < CBfpKeep::kAILineCount; ++l)
        if (kinds.lines & (1u << l))
            if (const CWall* line = keep.m_Lines.At<CWall>(l))
                if (!all(line->m_Points, line->m_Points.GetCount(), nullptr))
                    return false;
    if (!kinds.models)
        return true;
    for (int m = 0; m < m_Track->GetModelCount(); ++m) {
        const CM3d* model = m_Track->GetModel(m);
        // visibleModelsOnly skips hidden models and, below, hidden sub-objects.
        if (kinds.visibleModelsOnly && !model->m_Visible)
            continue;
        for (int b = 0; b < model->m_Blocks.GetCount(); ++b) {
            const CM3dInfo* block = model->m_Blocks.At<CM3dInfo>(b);
            // The block is handed to the visitor so callers can offset vertices by the block's
            // position.
            for (CM3dSubObject* sub : block->GetPlacedSubObjects())
                if (!(kinds.visibleModelsOnly && !sub->m_Visible))
                    if (!all(sub->m_Vertices, sub->m_Vertices.GetCount(), block))
                        return false;
        }
    }
    return true;
}

bool CZelkaEditorDoc::HoldsPoint(const CVertex* point) const
{
    if (!point)
        return false;
    PointKinds every;
    every.physical = every.boundary = every.models = true;
    every.lines = PointKinds::kAllLines;
    // The visitor stops at a match, so a stopped walk means the point was found.
    return !ForEachPoint(every, [point](CVertex* p, const CM3dInfo*) { return p != point; });
}

void CZelkaEditorDoc::UpdatePlan()
{
    CPlanOptions options;
    options.x0 = m_X0;
    options.y0 = m_Y0;
    options.showGrid = m_ShowGrid != 0;
    options.showPoints = m_ShowPoints != 0;
    options.carMode = m_CarMode != 0;
    // The moving point is passed so only it and what moves with it are redrawn during a drag.
    m_PlanCache->Update(
        m_Track.get(), m_Keep.get(), m_Free.get(), options, [this](int type) { ReportUnknownSurfaceType(type); },
        m_MovingPoint);
}

void CZelkaEditorDoc::Draw2D(IPainter2D& painter)
{
    // The plan is brought up to date first, then the recorded drawing and moving part are painted,
    // and the cross goes last.
    UpdatePlan();
    m_PlanCache->Paint(painter);
    m_PlanCache->PaintMoving(painter);
    DrawSelectedCross(painter);
}

void CZelkaEditorDoc::DrawSelectedCross(IPainter2D& painter) const
{
    if (const CVertex* p = m_SelectedPoint) {
        // The cross is drawn with the pen the drawing ended with.
        const int c[8] = {static_cast<int>(m_X0 + p->m_X - 100), static_cast<int>(m_Y0 - p->m_Y - 100),
                          static_cast<int>(m_X0 + p->m_X + 100), static_cast<int>(m_Y0 - p->m_Y + 100),
                          static_cast<int>(m_X0 + p->m_X - 100), static_cast<int>(m_Y0 - p->m_Y + 100),
                          static_cast<int>(m_X0 + p->m_X + 100), static_cast<int>(m_Y0 - p->m_Y - 100)};
        // Two lines taken from the eight coordinates.
        painter.DrawLines(m_PlanCache->LastPen(), c, 2);
    }
}

void CZelkaEditorDoc::PickPoint(const CCamera& camera, int mx, int my)
{
    CPicker picker(camera, mx, my);
    // Cleared first; the result comes from the picker after both passes.
    m_SelectedPoint = nullptr;
    std::ostream& out = CCoreServices::Out();
    const CBfpKeep& keep = *m_Keep;
    // Model vertices are tested at their block's position and lose their mark when hit. Keep
    // points are tested at the origin. The visitor always returns true, so every candidate is
    // tested.
    auto test = [&picker](CVertex* point, const CM3dInfo* block) {
        // A model's vertex is tested where its block places it, and is
        // left unmarked.
        if (block && picker.Test(point, block->GetX(), block->GetY(), block->GetZ()))
            point->m_Selected = false;
        else if (!block)
            picker.Test(point, 0, 0, 0);
        return true;
    };
    PointKinds keepPoints;
    keepPoints.physical = keep.m_ShowHeightMap;
    keepPoints.boundary = keep.m_ShowWalls;
    // The same picker serves both passes, so "Dist Graphical" is the best distance over keep
    // points, walls, AI lines and visible models together.
    ForEachPoint(keepPoints, test);
    if (keep.m_ShowWalls)
        out << "Dist Wall:" << picker.BestDistance() << std::endl;
    PointKinds rest;
    rest.lines = keep.m_ShowAI ? PointKinds::kAllLines : 0;
    rest.models = rest.visibleModelsOnly = true;
    ForEachPoint(rest, test);
    out << "Dist Graphical:" << picker.BestDistance() << std::endl;
    m_SelectedPoint = picker.Selected();
    m_SelectedX = picker.OffsetX();
    m_SelectedY = picker.OffsetY();
    m_SelectedZ = picker.OffsetZ();
    CRenderGeneration::Bump();
}

void CZelkaEditorDoc::ApplyPointEdit(double x, double y, double z, bool proximity)
{
    if (!m_SelectedPoint)
        return;
    // One undo step: the proximity edits, then the point itself.
    Commands().Do(CEditCommands::EditPoint(m_SelectedPoint, x, y, z, proximity, m_Track.get(), m_Keep.get()));
    DataChanged();
}

void CZelkaEditorDoc::OnEditLookPoint()
{
    CPointEdit dialog(Shell().DialogParent());
    dialog.SetValues(m_Track->m_LookX, m_Track->m_LookY, m_Track->m_LookZ);
    // A command is recorded only when the dialog is accepted.
    if (CDialogRunner::Exec(dialog) == QDialog::Accepted)
        Commands().Do(std::make_unique<CLookPointCommand>(m_Track.get(), dialog.m_X, dialog.m_Y, dialog.m_Z));
}

void CZelkaEditorDoc::SetAllSubFilesVisible(bool visible)
{
    // Affects every sub-object of every model and rebuilds the drawn data.
    for (int m = 0; m < m_Track->GetModelCount(); ++m) {
        CM3d* model = m_Track->GetModel(m);
        for (int s = 0; s < model->m_SubObjects.GetCount(); ++s)
            model->m_SubObjects.At<CM3dSubObject>(s)->m_Visible = visible;
    }
    DataChanged();
}

namespace {
struct ModelCommand {
    int id;
    int position;
};
// position is both the model index in the track and the ModelFlag case.
const ModelCommand kModelCommands[] = {
    {ID_VIEW_SCENERY, 0}, {ID_VIEW_TRACK, 1}, {ID_VIEW_OBJECTS, 2}, {ID_VIEW_BARRIERS, 3},
    {ID_VIEW_CONES, 4},   {ID_VIEW_WALLS, 5}, {ID_VIEW_TREES, 6},
};

// Positions 0 to 6 name a track flag; any other gives null.
bool* ModelFlag(CBfp& bfp, int position)
{
    switch (position) {
    case 0:
        return &bfp.m_ShowHills;
    case 1:
        return &bfp.m_ShowTrack;
    case 2:
        return &bfp.m_ShowObjects;
    case 3:
        return &bfp.m_ShowBarriers;
    case 4:
        return &bfp.m_ShowCones;
    case 5:
        return &bfp.m_ShowWalls;
    case 6:
        return &bfp.m_ShowTrees;
    default:
        return nullptr;
    }
}
} // namespace

namespace {
// Each id here needs a case in KeepFlag, because its commands dereference the result.
const int kKeepFlagCommands[] = {
    ID_VIEW_CAMERAS, ID_VIEW_RACING_LINE, ID_VIEW_OVERTAKING_LINE, ID_VIEW_BACKMARKER_LINE, ID_VIEW_TRACK_SIDES_AI,
    ID_VIEW_PITLANE, ID_VIEW_HEIGHT_MAP,  ID_VIEW_KEEP_WALLS,      ID_VIEW_PIT_STALLS,      ID_SHOW_AS_WATERMARK};

bool* KeepFlag(CBfpKeep& keep, int id)
{
    switch (id) {
    case ID_VIEW_CAMERAS:
        return &keep.m_ShowCameras;
    case ID_VIEW_RACING_LINE:
        return &keep.m_ShowBestLine;
    case ID_VIEW_OVERTAKING_LINE:
        return &keep.m_ShowOvertakingLine;
    case ID_VIEW_BACKMARKER_LINE:
        return &keep.m_ShowPassingLine;
    case ID_VIEW_TRACK_SIDES_AI:
        return &keep.m_ShowTrack;
    case ID_VIEW_PITLANE:
        return &keep.m_ShowPit;
    case ID_VIEW_HEIGHT_MAP:
        return &keep.m_ShowHeightMap;
    case ID_VIEW_KEEP_WALLS:
        return &keep.m_ShowWalls;
    case ID_VIEW_PIT_STALLS:
        return &keep.m_ShowStalls;
    case ID_SHOW_AS_WATERMARK:
        return &keep.m_ShowAsWatermark;
    default:
        return nullptr;
    }
}
} // namespace

bool CZelkaEditorDoc::ToggleModel(int position)
{
    // A track with fewer models has no model at position and is left as is. The flag mirrors the
    // model's visibility.
    if (CM3d* model = m_Track->GetModel(position)) {
        model->m_Visible = !model->m_Visible;
        if (bool* flag = ModelFlag(*m_Track, position))
            *flag = model->m_Visible;
    }
    UpdateAllViews();
    return true;
}

void CZelkaEditorDoc::AddCommands()
{
    CCommandTable& table = CommandTable();
    // The models of the track file, shown and hidden one by one.
    for (const ModelCommand& c : kModelCommands)
        table.Add(
            c.id, [this, p = c.position] { ToggleModel(p); },
            [this, p = c.position](CCmdUI& ui) {
                ui.checkable = true;
                // Each update copies the model's visibility into its flag. Without that model, the
                // check is left as it was.
                if (CM3d* model = m_Track->GetModel(p)) {
                    if (bool* flag = ModelFlag(*m_Track, p))
                        *flag = model->m_Visible;
                    ui.SetCheck(model->m_Visible);
                } else {
                    ui.leaveCheck = true;
                }
            });
    // What of the keep file is drawn; the keep file itself may be replaced.
    for (int id : kKeepFlagCommands)
        table.Add(
            id,
            [this, id] {
                // The flag is looked up through m_Keep on each call, so a replaced keep file is
                // the one toggled.
                bool* flag = KeepFlag(*m_Keep, id);
                *flag = !*flag;
                UpdateAllViews();
            },
            [this, id](CCmdUI& ui) { ui.SetCheck(*KeepFlag(*m_Keep, id)); });
    // Registers one choice of a group: running it sets *target to value, and it shows as checked
    // while they are equal. table is captured by reference only for the duration of AddCommands.
    auto level = [this, &table](int id, int value, int* target) {
        table.Add(
            id,
            [this, value, target] {
                *target = value;
                UpdateAllViews();
            },
            [value, target](CCmdUI& ui) { ui.SetCheck(*target == value); });
    };
    // The ids are consecutive, e.g. ID_DISTANCE_LEVEL1 + 2 sets m_DistanceLevel to 2.
    for (int i = 0; i < 3; ++i)
        level(ID_DISTANCE_LEVEL1 + i, i, &m_DistanceLevel);
    for (int i = 0; i < 4; ++i)
        level(ID_DAMAGE_LEVEL1 + i, i, &m_DamageLevel);
    table.Add(ID_HIDE_ALL_SUBFILES, [this] { SetAllSubFilesVisible(false); });
    table.Add(ID_SHOW_ALL_SUBFILES, [this] { SetAllSubFilesVisible(true); });
    table.Add(ID_EDIT_LOOK_POINT, [this] { OnEditLookPoint(); });
    table.Add(ID_2D_VIEW, [this] { Shell().Open2DView(this); });
}

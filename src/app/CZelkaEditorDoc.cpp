/*
 * Implements the track document: it holds the loaded track in m_Track and an optional free file in
 * m_Free, lists them in the app's object tree, draws them, picks and edits vertices and handles
 * the view menu's model, level and sub-file commands. Geometry changes go through DataChanged,
 * which bumps the render generation and redraws the views, while display-only changes just redraw.
 * Commands arrive at OnCommand with OnUpdateCommand giving their menu state; model commands go
 * through kModelCommands to a model position, which also selects the matching CBfp show flag.
 */
#include "CZelkaEditorDoc.h"

#include "CBfp.h"
#include "CCamera.h"
#include "CCommandIds.h"
#include "CCoreServices.h"
#include "CDialogRunner.h"
#include "CFileIO.h"
#include "IPrompts.h"
#include "CM3d.h"
#include "CM3dInfo.h"
#include "CM3dSubObject.h"
#include "CMainFrame.h"
#include "CPicker.h"
#include "CPointEdit.h"
#include "CRenderGeneration.h"
#include "CSceneRenderers.h"
#include "CText.h"
#include "CVertex.h"
#include "CZelkaEditorApp.h"

#include <GL/gl.h>

#include <QDialog>

#include <ostream>

// m_Track is owned through a unique_ptr; m_Free is a raw pointer freed in the destructor, or
// earlier when its file is missing.
CZelkaEditorDoc::CZelkaEditorDoc(int kind) : CDocument(kind)
{
    m_Track = std::make_unique<CBfp>(this);
    m_Free = new CBfp(this);
}

CZelkaEditorDoc::~CZelkaEditorDoc()
{
    // The selected point is cleared before the track that owns it goes; the tree entry is deleted
    // only while the app still exists.
    m_SelectedPoint = nullptr;
    m_Track.reset();
    delete m_Free;
    m_Free = nullptr;
    if (m_TreeEntry && CZelkaEditorApp::Instance())
        CZelkaEditorApp::Instance()->Tree().DeleteEntry(m_TreeEntry);
}

void CZelkaEditorDoc::UpdateAllViews() { CDocument::UpdateAllViews(); }

void CZelkaEditorDoc::DataChanged()
{
    CRenderGeneration::Bump();
    UpdateAllViews();
}

bool CZelkaEditorDoc::OnOpenDocument(const QString& qpath)
{
    const std::string path = qpath.toStdString();
    if (!CFileIO::Exists(path))
        return false;
    ITreeSink& tree = CZelkaEditorApp::Instance()->Tree();
    // A path holding "_Keep" anywhere, folder names included, loads as a keep file instead of a
    // track.
    if (path.find("_Keep") == std::string::npos) {
        std::string error;
        // A failed load adds no tree entry; the error text is filled but not shown here.
        if (!m_Track->Load(path, &error))
            return false;
        // The entry carries the track as its data, then the track fills in the children under it.
        TreeEntry e = tree.AddTreeEntry(tree.GetRootEntry(), CText::Format("Zelka File %s", path.c_str()), 2);
        m_Track->SetTreeEntry(&tree, e);
        tree.SetEntryData(e, m_Track.get());
        m_Track->FillTree(e, tree);
    } else {
        LoadKeepFile(path);
    }
    return true;
}

bool CZelkaEditorDoc::OnSaveDocument(const QString& qpath)
{
    const std::string path = qpath.toStdString();
    // Only the track is written; the free file is not saved here.
    return m_Track->Save(path);
}

void CZelkaEditorDoc::LoadKeepFile(const std::string& /*path*/)
{
    // Filled in with the keep file support.
}

void CZelkaEditorDoc::LoadFreeFile(const std::string& path)
{
    // A missing free file frees m_Free, so Draw skips it from then on.
    if (!CFileIO::Exists(path)) {
        CCoreServices::Prompts().Message("Can't find Track_Free file");
        delete m_Free;
        m_Free = nullptr;
        return;
    }
    m_Free->LoadFree(path);
    m_Free->m_SaveFlags = false;
    ITreeSink& tree = CZelkaEditorApp::Instance()->Tree();
    TreeEntry e = tree.AddTreeEntry(tree.GetRootEntry(), CText::Format("Zelka Free File %s", path.c_str()), 2);
    m_Free->SetTreeEntry(&tree, e);
    tree.SetEntryData(e, m_Free);
    m_Free->FillTree(e, tree);
}

void CZelkaEditorDoc::LoadDamageFile(const std::string& /*path*/)
{
    // Filled in with the damage file support.
}

bool CZelkaEditorDoc::FindTexture(const std::string& /*name*/, CTextureImage& /*image*/) const { return false; }

CDrawOptions CZelkaEditorDoc::DrawOptions() const
{
    CDrawOptions o;
    // Flags held as ints become bools: any nonzero value is on. The texture lookup captures this,
    // so the options must not outlive the document.
    o.fillPolygons = m_FillPolygons != 0;
    o.showPoints = m_ShowPoints != 0;
    o.showGrid = m_ShowGrid != 0;
    o.carMode = m_CarMode != 0;
    o.distanceLevel = m_DistanceLevel;
    o.damageLevel = m_DamageLevel;
    o.textureRevision = m_TextureRevision;
    o.findTexture = [this](const std::string& name, CTextureImage& image) { return FindTexture(name, image); };
    return o;
}

void CZelkaEditorDoc::Draw(CSceneRenderers& r)
{
    CDrawOptions options = DrawOptions();
    r.track.Draw(*m_Track, options, r.textures);
    // The free file, when there is one, draws after the track with the same options.
    if (m_Free)
        r.free.Draw(*m_Free, options, r.textures);
}

// Tests every vertex of each visible sub-object of every visible model, offset by its block's
// position, and keeps what the picker chose together with that offset.
void CZelkaEditorDoc::PickPoint(const CCamera& camera, int mx, int my)
{
    CPicker picker(camera, mx, my);
    // Cleared first so that nothing stays selected if the picker selects nothing.
    m_SelectedPoint = nullptr;
    std::ostream& out = CCoreServices::Out();
    for (int m = 0; m < m_Track->GetModelCount(); ++m) {
        CM3d* model = m_Track->GetModel(m);
        if (!model->m_Visible)
            continue;
        for (int b = 0; b < model->m_Blocks.GetCount(); ++b) {
            const CM3dInfo* block = model->m_Blocks.At<CM3dInfo>(b);
            for (CM3dSubObject* sub : block->GetPlacedSubObjects()) {
                if (!sub->m_Visible)
                    continue;
                for (int v = 0; v < sub->m_Vertices.GetCount(); ++v) {
                    CVertex* vertex = sub->m_Vertices.At<CVertex>(v);
                    if (picker.Test(vertex, block->GetX(), block->GetY(), block->GetZ()))
                        vertex->m_Selected = false;
                }
            }
        }
    }
    out << "Dist Graphical:" << picker.BestDistance() << std::endl;
    m_SelectedPoint = picker.Selected();
    m_SelectedX = picker.OffsetX();
    m_SelectedY = picker.OffsetY();
    m_SelectedZ = picker.OffsetZ();
    // Bumps the render generation without redrawing the views.
    CRenderGeneration::Bump();
}

void CZelkaEditorDoc::ApplyPointEdit(double x, double y, double z, bool proximity)
{
    if (!m_SelectedPoint)
        return;
    // The proximity edit runs before the point moves, so it still sees the old position.
    if (proximity)
        m_Track->ProximityEdit(*m_SelectedPoint, x, y, z);
    m_SelectedPoint->m_X = x;
    m_SelectedPoint->m_Y = y;
    m_SelectedPoint->m_Z = z;
    DataChanged();
}

void CZelkaEditorDoc::OnEditLookPoint()
{
    CPointEdit dialog(CZelkaEditorApp::Instance() ? CZelkaEditorApp::Instance()->MainFrame() : nullptr);
    dialog.SetValues(m_Track->m_LookX, m_Track->m_LookY, m_Track->m_LookZ);
    // Values change only on OK; no redraw or modified flag follows.
    if (CDialogRunner::Exec(dialog) == QDialog::Accepted) {
        m_Track->m_LookX = dialog.m_X;
        m_Track->m_LookY = dialog.m_Y;
        m_Track->m_LookZ = dialog.m_Z;
    }
}

void CZelkaEditorDoc::SetAllSubFilesVisible(bool visible)
{
    // Changes every sub-object of every model, whether that model is visible or not.
    for (int m = 0; m < m_Track->GetModelCount(); ++m) {
        CM3d* model = m_Track->GetModel(m);
        for (int s = 0; s < model->m_SubObjects.GetCount(); ++s)
            model->m_SubObjects.At<CM3dSubObject>(s)->m_Visible = visible;
    }
    DataChanged();
}

namespace {
// Maps a view command to a model position; the position indexes both the model in m_Track and the
// show flag in ModelFlag.
struct ModelCommand {
    int id;
    int position;
};
const ModelCommand kModelCommands[] = {
    {ID_VIEW_SCENERY, 0}, {ID_VIEW_TRACK, 1}, {ID_VIEW_OBJECTS, 2}, {ID_VIEW_BARRIERS, 3},
    {ID_VIEW_CONES, 4},   {ID_VIEW_WALLS, 5}, {ID_VIEW_TREES, 6},
};

int ModelPosition(int id)
{
    for (const ModelCommand& c : kModelCommands)
        if (c.id == id)
            return c.position;
    // -1 marks an id that is no model command.
    return -1;
}

bool* ModelFlag(CBfp& bfp, int position)
{
    // Positions 0 to 6 map to the CBfp show flags; any other position gives null.
    switch (position) {
    case 0: return &bfp.m_ShowHills;
    case 1: return &bfp.m_ShowTrack;
    case 2: return &bfp.m_ShowObjects;
    case 3: return &bfp.m_ShowBarriers;
    case 4: return &bfp.m_ShowCones;
    case 5: return &bfp.m_ShowWalls;
    case 6: return &bfp.m_ShowTrees;
    default: return nullptr;
    }
}
} // namespace

bool CZelkaEditorDoc::ToggleModel(int position)
{
    // Without a model at that position nothing changes, but the views still redraw and the command
    // counts as handled.
    if (CM3d* model = m_Track->GetModel(position)) {
        model->m_Visible = !model->m_Visible;
        if (bool* flag = ModelFlag(*m_Track, position))
            *flag = model->m_Visible;
    }
    UpdateAllViews();
    return true;
}

bool CZelkaEditorDoc::OnCommand(int id)
{
    int position = ModelPosition(id);
    if (position >= 0)
        return ToggleModel(position);
    switch (id) {
    case ID_DISTANCE_LEVEL1:
    case ID_DISTANCE_LEVEL2:
    case ID_DISTANCE_LEVEL3:
        // Levels count from 0, so ID_DISTANCE_LEVEL3 gives 2; this relies on the level ids being
        // consecutive.
        m_DistanceLevel = id - ID_DISTANCE_LEVEL1;
        UpdateAllViews();
        return true;
    case ID_DAMAGE_LEVEL1:
    case ID_DAMAGE_LEVEL2:
    case ID_DAMAGE_LEVEL3:
    case ID_DAMAGE_LEVEL4:
        m_DamageLevel = id - ID_DAMAGE_LEVEL1;
        UpdateAllViews();
        return true;
    case ID_HIDE_ALL_SUBFILES: SetAllSubFilesVisible(false); return true;
    case ID_SHOW_ALL_SUBFILES: SetAllSubFilesVisible(true); return true;
    case ID_EDIT_LOOK_POINT: OnEditLookPoint(); return true;
    case ID_2D_VIEW: CZelkaEditorApp::Instance()->Open2DView(this); return true;
    default: return false;
    }
}

bool CZelkaEditorDoc::OnUpdateCommand(int id, CCmdUI& ui)
{
    int position = ModelPosition(id);
    if (position >= 0) {
        // The update also copies the model's visibility into its show flag, keeping the two in
        // step.
        ui.checkable = true;
        if (CM3d* model = m_Track->GetModel(position)) {
            if (bool* flag = ModelFlag(*m_Track, position))
                *flag = model->m_Visible;
            ui.SetCheck(model->m_Visible);
        } else {
            // Without a model the item's check is left as it was.
            ui.leaveCheck = true;
        }
        return true;
    }
    switch (id) {
    case ID_DISTANCE_LEVEL1:
    case ID_DISTANCE_LEVEL2:
    case ID_DISTANCE_LEVEL3: ui.SetCheck(m_DistanceLevel == id - ID_DISTANCE_LEVEL1); return true;
    case ID_DAMAGE_LEVEL1:
    case ID_DAMAGE_LEVEL2:
    case ID_DAMAGE_LEVEL3:
    case ID_DAMAGE_LEVEL4: ui.SetCheck(m_DamageLevel == id - ID_DAMAGE_LEVEL1); return true;
    // Handled, with the item's state left as it is.
    case ID_HIDE_ALL_SUBFILES:
    case ID_SHOW_ALL_SUBFILES:
    case ID_EDIT_LOOK_POINT:
    case ID_2D_VIEW: return true;
    default: return false;
    }
}

#pragma once

#include "CDocument.h"
#include "CDrawOptions.h"
#include "CTextureArchives.h"
#include "CVector.h"
#include "IDocumentLink.h"
#include "ITreeSink.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

class CBfp;
class CBfpKeep;
class CDam;
class CBfa;
class CLapFile;
class CCamera;
class CM3dInfo;
class CVertex;
class CSceneRenderers;
class CPlanCache;
class IPainter2D;

// The track document: a track set or a single model, big file or keep file,
// with the display state its views share. The commands of what is shown are
// its own; those that save, edit the AI lines, import and export
// (CTrackDocCommands) are given to it where it is made (CDocumentFactory).
class CZelkaEditorDoc : public CDocument, public IDocumentLink {
    Q_OBJECT
public:
    explicit CZelkaEditorDoc(int kind);
    ~CZelkaEditorDoc() override;

    // The file the document opens next holds models whatever its name
    // says (a track's or a car's model file): its role decides, not "_Keep".
    void OpenAsModels() { m_ModelsByRole = true; }
    bool OnOpenDocument(const QString& path) override;
    bool OnSaveDocument(const QString& path) override;
    std::vector<FileData> FilesToSave() override;
    std::string OpenedAs() const override;
    void DescribeOpening(std::string& dir, std::string& name, bool& textures) const override
    {
        dir = m_SetDir;
        name = m_SetName;
        textures = m_SetTextures;
    }
    void UpdateAllViews() override;

    void LoadKeepFile(const std::string& path);
    // Reads a keep file, telling the user of any damage it has (one box,
    // and the output window); null when it cannot be read.
    // readFrom, when given, is the file read instead (a recovered copy).
    static std::unique_ptr<CBfpKeep> ReadKeepFile(const std::string& path, const std::string& readFrom = "");
    void LoadFreeFile(const std::string& path);
    // Reads the car's damage file, which the document then holds.
    void LoadDamageFile(const std::string& path);
    // The tree entries of points show the points' current coordinates
    // (after an edit, an undo or a redo).
    void RefreshTreeTexts();
    // Why the last OnOpenDocument failed; empty when it did not.
    const std::string& LoadError() const { return m_LoadError; }
    // The file the keep data was read from; empty when none was.
    const std::string& KeepPath() const { return m_KeepPath; }

    // First image, in archive order, whose name equals name without regard
    // to case.
    bool FindTexture(const std::string& name, CTextureImage& image) const;
    CDrawOptions DrawOptions() const;
    // 3D drawing of all data in the document's order.
    void Draw(CSceneRenderers& renderers);
    // Plan drawing of all data in the same order, then the cross of the
    // selected point.
    void Draw2D(IPainter2D& painter);
    // Brings the recorded plan drawing up to date (Draw2D does it first).
    void UpdatePlan();
    // The cross of the selected point, drawn last with the pen the plan
    // drawing ends with.
    void DrawSelectedCross(IPainter2D& painter) const;
    CPlanCache& PlanCache() { return *m_PlanCache; }

    // Ctrl+click picking: selects the nearest candidate point and writes
    // the "Dist Wall:" and "Dist Graphical:" lines.
    void PickPoint(const CCamera& camera, int mx, int my);
    // A track file holds the models only, a keep file the keep data only;
    // a track file's save writes all when the keep data is none or its
    // file holds it as it is.
    bool SavesAllData(const QString& path) const override;
    // Saved as a big file, the file's tree entry names the new file; a
    // keep file opened alone and saved as a keep file is that file from
    // now on.
    void Renamed(const QString& oldPath) override;
    // Writes the document's file and its keep data to the file that was
    // read, as one set (each kept as a backup first); the save point when
    // both went well, false (after saying why) otherwise.
    bool SaveAllFiles();
    // Which of the document's editable points a walk visits, in this
    // order: the keep file's physical points, the points of its boundary
    // (first wall), of the AI lines chosen, and the vertices of the track's
    // placed sub-objects.
    struct PointKinds {
        static constexpr unsigned kAllLines = 0x1F;
        bool physical = false;
        bool boundary = false;
        unsigned lines = 0; // bit i: AI line i
        bool models = false;
        bool visibleModelsOnly = false;
    };
    // Visits each point with the block that places it (null for keep-file
    // points) until visit returns false; false when it was stopped.
    using PointVisitor = std::function<bool(CVertex*, const CM3dInfo*)>;
    bool ForEachPoint(const PointKinds& kinds, const PointVisitor& visit) const;
    // Whether point is one of the points PickPoint can choose from.
    bool HoldsPoint(const CVertex* point) const;
    // The point editor's OK: proximity edit when it is on, then the
    // selected point takes the new coordinates.
    void ApplyPointEdit(double x, double y, double z, bool proximity);

    void OnEditLookPoint();
    void SetAllSubFilesVisible(bool visible);
    // Marks drawn data as changed (cached geometry is rebuilt).
    void DataChanged();
    // The same when only keep-file points changed (the models' cached
    // geometry stays).
    void KeepDataChanged();
    // A drag of one keep point by a tool: while it lasts, the plan views
    // keep everything else as drawn and repaint only what moves with it.
    void BeginPointDrag(const CVertex* point) { m_MovingPoint = point; }
    void EndPointDrag() { m_MovingPoint = nullptr; }
    const CVertex* MovingPoint() const { return m_MovingPoint; }
    // One step of that drag: the point has moved (nothing else has).
    void DraggedPointMoved();

    // Keeps a note of surface types without a colour so each is reported
    // once; true the first time a type is seen.
    bool NoteUnknownSurfaceType(int type) { return m_UnknownTypes.insert(type).second; }
    // Reports a surface type without a colour: once per type and document,
    // in a message box and in the output window.
    void ReportUnknownSurfaceType(int type);
    // Appends an archive (owned) to the textures the models are drawn with.
    void AddTextureArchive(std::unique_ptr<CBfa> archive);
    // Appends a lap file (owned).
    void AddLap(std::unique_ptr<CLapFile> lap);

    double m_ViewDistance = 100.0;
    std::unique_ptr<CBfp> m_Track;
    std::unique_ptr<CBfp> m_Free;
    // Set for a car: its damage data (m_DamageFile).
    CDam* m_Damage = nullptr;
    std::unique_ptr<CDam> m_DamageFile;
    std::unique_ptr<CBfpKeep> m_Keep;
    CTextureArchives m_Textures;
    CVector m_Laps{-1};
    double m_SelectedX = 0.0, m_SelectedY = 0.0, m_SelectedZ = 0.0;
    int m_CarMode = 0;
    // The track set the document was opened as ("" when a single file).
    std::string m_SetDir, m_SetName;
    bool m_SetTextures = false;
    int m_DamageLevel = 0;
    int m_DistanceLevel = 0;
    TreeEntry m_TreeEntry = 0;
    int m_X0 = 1000, m_Y0 = 1000;
    CVertex* m_SelectedPoint = nullptr;
    int m_ShowGrid = 0;
    int m_ShowPoints = 0;
    int m_FillPolygons = 0;
    // Bumped when texture archives are added or their pixels change.
    std::uint64_t m_TextureRevision = 1;

private:
    bool ToggleModel(int position);
    void AddCommands();
    std::unique_ptr<CPlanCache> m_PlanCache;
    const CVertex* m_MovingPoint = nullptr;
    std::string m_LoadError;
    std::string m_KeepPath;
    std::set<int> m_UnknownTypes;
    bool m_ModelsByRole = false;
    // The document's own file was read as a keep file (saved as one).
    bool m_FileIsKeep = false;
    bool SavesKeepTo(const std::string& path) const;
    // The keep file or the track's models written to path with the
    // writer's report shown.
    bool SaveKeep(const std::string& path);
    bool SaveTrack(const std::string& path);
};

/*
 * Turns a keep into cached vertex arrays and draws them with OpenGL. Draw compares the keep's
 * address, the keep render generation, a bit set of its show flags and the fill mode with what the
 * last Build recorded. It rebuilds all six arrays when any of these differs or after Invalidate.
 * Height-map triangles, AI and stall lines, boundary points and wall segments go into the arrays.
 * Cameras and the podium are drawn in immediate mode on every frame, straight from the keep's
 * words.
 */
#include "CKeepRenderer.h"

#include "CBfpKeep.h"
#include "CKeepLook.h"
#include "CPolygon.h"
#include "CRenderGeneration.h"
#include "CVertex.h"
#include "CWall.h"
#include "CWallItem.h"

#include <GL/gl.h>

namespace {
bool IsGap(const CVertex& p) { return CKeepLook::IsGap(p); }

// Keep coordinates are fixed point with 65535 as one unit; 131070 gives 2.0.
double Fixed(std::int32_t v) { return v / 65535.0; }
} // namespace

bool CKeepRenderer::SurfaceColour(int type, float rgb[3]) { return CKeepLook::SurfaceColour(type, rgb); }

void CKeepRenderer::LineColour(int position, float rgb[3]) { CKeepLook::LineColour(position, rgb); }

// Maps a line's position in the lines list to the show flag for it. Positions 0 and 4 share the
// track flag and 5 to 8 the pit flag; any other position is always shown.
bool CKeepRenderer::LineShown(const CBfpKeep& keep, int position)
{
    switch (position) {
    case 0:
    case 4:
        return keep.m_ShowTrack;
    case 1:
        return keep.m_ShowBestLine;
    case 2:
        return keep.m_ShowOvertakingLine;
    case 3:
        return keep.m_ShowPassingLine;
    case 5:
    case 6:
    case 7:
    case 8:
        return keep.m_ShowPit;
    default:
        return true;
    }
}

// Packs nine show flags into bits 0 to 8 in the order listed, so Draw can tell with one comparison
// whether any of them changed since the last build. With only m_ShowAI (bit 0) and m_ShowWalls
// (bit 7) set, the result is 1 | 128 = 129.
unsigned CKeepRenderer::FlagBits(const CBfpKeep& k)
{
    const bool flags[] = {k.m_ShowAI,  k.m_ShowTrack,     k.m_ShowBestLine, k.m_ShowOvertakingLine, k.m_ShowPassingLine,
                          k.m_ShowPit, k.m_ShowHeightMap, k.m_ShowWalls,    k.m_ShowStalls};
    unsigned bits = 0;
    for (std::size_t i = 0; i < sizeof flags / sizeof flags[0]; ++i)
        if (flags[i])
            bits |= 1u << i;
    return bits;
}

void CKeepRenderer::AddLine(const CWall& line, const float rgb[3])
{
    const int n = line.m_Points.GetCount();
    const CVertex* previous = nullptr;
    for (int i = 0; i < n; ++i) {
        const CVertex* p = line.m_Points.At<CVertex>(i);
        // A gap point ends the line; points after it are not drawn.
        if (IsGap(*p))
            break;
        // Each consecutive pair of points becomes one GL_LINES segment, so n points before a gap
        // give n - 1 segments and n points.
        if (previous) {
            m_LineSegments.Add(previous->m_X, previous->m_Y, 0.0, rgb[0], rgb[1], rgb[2]);
            m_LineSegments.Add(p->m_X, p->m_Y, 0.0, rgb[0], rgb[1], rgb[2]);
        }
        // Selected points are magenta whatever the line's colour.
        if (p->m_Selected)
            m_LinePoints.Add(p->m_X, p->m_Y, 0.0, 1.f, 0.f, 1.f);
        else
            m_LinePoints.Add(p->m_X, p->m_Y, 0.0, rgb[0], rgb[1], rgb[2]);
        previous = p;
    }
}

void CKeepRenderer::Build(const CBfpKeep& keep, bool fill, const UnknownTypeHandler& unknown)
{
    // Every array is emptied first, so geometry whose flag was turned off disappears.
    m_HeightFill.Clear();
    m_HeightWire.Clear();
    m_LineSegments.Clear();
    m_LinePoints.Clear();
    m_WallPoints.Clear();
    m_WallSegments.Clear();
    // Recording the key here lets Draw skip rebuilding on later frames until something changes.
    m_Keep = &keep;
    m_Generation = CRenderGeneration::KeepCurrent();
    m_Flags = FlagBits(keep);
    m_Fill = fill;
    m_Built = true;

    if (keep.m_ShowHeightMap) {
        int lastUnknown = -1;
        for (int i = 0; i < keep.m_Triangles.GetCount(); ++i) {
            const CPolygon* t = keep.m_Triangles.At<CPolygon>(i);
            CVertex* corners[3];
            // Triangles whose corners cannot be resolved are skipped.
            if (!keep.GetTriangleCorners(*t, corners))
                continue;
            float rgb[3];
            // The handler runs only when the unknown type differs from the last unknown type
            // reported. A run such as 7, known 3, 7 reports 7 once, but 7, 8, 7 reports three
            // times.
            if (!SurfaceColour(t->m_SurfaceType, rgb) && unknown && t->m_SurfaceType != lastUnknown) {
                lastUnknown = t->m_SurfaceType;
                unknown(t->m_SurfaceType);
            }
            if (fill) {
                for (const CVertex* p : corners)
                    m_HeightFill.Add(static_cast<float>(p->m_X), static_cast<float>(p->m_Y), static_cast<float>(p->m_Z),
                                     rgb[0], rgb[1], rgb[2]);
            } else {
                // The three edges as the vertex pairs 0-1, 1-2 and 2-0 for GL_LINES; an edge that
                // two triangles share is added twice.
                const int seq[6] = {0, 1, 1, 2, 2, 0};
                for (int k : seq) {
                    const CVertex* p = corners[k];
                    m_HeightWire.Add(static_cast<float>(p->m_X), static_cast<float>(p->m_Y), static_cast<float>(p->m_Z),
                                     rgb[0], rgb[1], rgb[2]);
                }
            }
        }
    }
    if (keep.m_ShowAI) {
        for (int i = 0; i < keep.m_Lines.GetCount(); ++i) {
            const CWall* line = keep.m_Lines.At<CWall>(i);
            // The index i serves both as the position for LineShown and as the colour index.
            if (!LineShown(keep, i) || !line->m_Visible)
                continue;
            float rgb[3];
            LineColour(i, rgb);
            AddLine(*line, rgb);
        }
    }
    if (keep.m_ShowStalls) {
        for (int i = 0; i < keep.m_StallLines.GetCount(); ++i) {
            const CWall* line = keep.m_StallLines.At<CWall>(i);
            if (!line->m_Visible)
                continue;
            float rgb[3];
            // Stall lines take colours from the same position table as the AI lines, indexed by
            // their own list position.
            LineColour(i, rgb);
            AddLine(*line, rgb);
        }
    }
    // Only the first wall's points are drawn, and its visibility also gates every wall item
    // segment.
    if (keep.m_ShowWalls && keep.m_Walls.GetCount() > 0) {
        const CWall* wall = keep.m_Walls.At<CWall>(0);
        if (wall->m_Visible) {
            // Green fades with the number of walls: 1 for one wall, 0.25 for four.
            const float green = 1.f / keep.m_Walls.GetCount();
            for (int i = 0; i < wall->m_Points.GetCount(); ++i) {
                const CVertex* p = wall->m_Points.At<CVertex>(i);
                if (IsGap(*p))
                    break;
                // Selected boundary points are red.
                if (p->m_Selected)
                    m_WallPoints.Add(p->m_X, p->m_Y, 0.0, 1.f, 0.f, 0.f);
                else
                    m_WallPoints.Add(p->m_X, p->m_Y, 0.0, 0.f, green, 0.f);
            }
            for (int i = 0; i < keep.m_WallItems.GetCount(); ++i) {
                CVertex* from = nullptr;
                CVertex* to = nullptr;
                // An item whose end points cannot be resolved is skipped; each other item gives
                // one segment.
                if (!keep.GetWallItemPoints(*keep.m_WallItems.At<CWallItem>(i), from, to))
                    continue;
                m_WallSegments.Add(from->m_X, from->m_Y, 0.0, 0.f, green, 0.f);
                m_WallSegments.Add(to->m_X, to->m_Y, 0.0, 0.f, green, 0.f);
            }
        }
    }
}

void CKeepRenderer::Draw(const CBfpKeep& keep, bool fillPolygons, const UnknownTypeHandler& unknown)
{
    // The address catches a different keep object, the generation catches edits to the same one,
    // and the flag bits and fill mode catch view changes.
    if (!m_Built || m_Keep != &keep || m_Generation != CRenderGeneration::KeepCurrent() || m_Flags != FlagBits(keep) ||
        m_Fill != fillPolygons)
        Build(keep, fillPolygons, unknown);

    glPushMatrix();
    // Texturing is off so the per-vertex colours show.
    glDisable(GL_TEXTURE_2D);
    glPointSize(3.0f);
    m_HeightFill.Draw(GL_TRIANGLES);
    m_HeightWire.Draw(GL_LINES);
    m_LineSegments.Draw(GL_LINES);
    m_LinePoints.Draw(GL_POINTS);
    m_WallPoints.Draw(GL_POINTS);
    m_WallSegments.Draw(GL_LINES);

    const int records = keep.GetCameraCount();
    if (keep.m_ShowCameras && records > 0) {
        glColor3f(0.f, 0.f, 0.8f);
        glBegin(GL_POINTS);
        for (int r = 0; r < records; ++r) {
            // Words 1 to 3 and 4 to 6 each hold one point; the second and third word of each go to
            // z and y respectively.
            glVertex3d(Fixed(keep.CameraWord(r, 1)), Fixed(keep.CameraWord(r, 3)), Fixed(keep.CameraWord(r, 2)));
            glVertex3d(Fixed(keep.CameraWord(r, 4)), Fixed(keep.CameraWord(r, 6)), Fixed(keep.CameraWord(r, 5)));
        }
        glEnd();
        for (int r = 0; r < records; ++r) {
            glColor3f(0.8f, 0.f, 0.f);
            glBegin(GL_LINES);
            glVertex3d(Fixed(keep.CameraWord(r, 1)), Fixed(keep.CameraWord(r, 3)), Fixed(keep.CameraWord(r, 2)));
            glVertex3d(Fixed(keep.CameraWord(r, 4)), Fixed(keep.CameraWord(r, 6)), Fixed(keep.CameraWord(r, 5)));
            glEnd();
            // A record whose word 8 is 0x100 swaps the colours of its two outlines.
            const bool special = keep.CameraWord(r, 8) == 0x100;
            glPushMatrix();
            for (int outline = 0; outline < 2; ++outline) {
                // Two outlines on z = 0: x from words 9 to 12 with y from 13 to 16, then x from 17
                // to 20 with y from 21 to 24. At k = 4, k % 4 goes back to corner 0 and closes the
                // strip.
                const int xw = outline == 0 ? 9 : 17, yw = outline == 0 ? 13 : 21;
                if (outline == 0)
                    special ? glColor3f(0.f, 0.f, 0.8f) : glColor3f(0.f, 0.8f, 0.f);
                else
                    special ? glColor3f(0.f, 0.8f, 0.f) : glColor3f(0.8f, 0.f, 0.f);
                glBegin(GL_LINE_STRIP);
                for (int k = 0; k <= 4; ++k)
                    glVertex3d(Fixed(keep.CameraWord(r, xw + k % 4)), Fixed(keep.CameraWord(r, yw + k % 4)), 0.0);
                glEnd();
            }
            glPopMatrix();
        }
    }
    // The podium is drawn only with one to four camera records and at least one pit lane. Its four
    // points come from words 0, 5, 10 and 15 of pit lane 0, each with y two words later.
    if (keep.m_ShowPodiumCamera && records >= 1 && records <= 4 && keep.GetPitLaneCount() >= 1) {
        const int xs[4] = {0, 5, 10, 15};
        glColor3f(0.8f, 0.f, 0.f);
        glBegin(GL_POINTS);
        for (int x : xs)
            glVertex3d(Fixed(keep.PitLaneWord(0, x)), Fixed(keep.PitLaneWord(0, x + 2)), 0.0);
        glEnd();
        glColor3f(0.f, 0.8f, 0.f);
        glBegin(GL_LINE_STRIP);
        for (int x : xs)
            glVertex3d(Fixed(keep.PitLaneWord(0, x)), Fixed(keep.PitLaneWord(0, x + 2)), 0.0);
        glEnd();
    }
    // The point size is reset so that later drawing is not enlarged.
    glPointSize(1.0f);
    glPopMatrix();
}

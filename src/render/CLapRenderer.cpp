/*
 * Joins the lap's samples in order into one strip at height 0, with texturing off so the flat
 * colour shows.
 */
#include "CLapRenderer.h"

#include "CLapFile.h"
#include "CLapItem.h"

#include <GL/gl.h>

void CLapRenderer::Draw(const CLapFile& lap)
{
    glDisable(GL_TEXTURE_2D);
    glColor3f(0.8f, 0.f, 0.f);
    glBegin(GL_LINE_STRIP);
    for (int i = 0; i < lap.GetCount(); ++i) {
        const CLapItem* item = lap.GetRecord(i);
        glVertex3d(item->GetX(), item->GetY(), 0.0);
    }
    glEnd();
}

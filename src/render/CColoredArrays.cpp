/*
 * Draws the stored positions and colours as client arrays in one call, then turns both array
 * states off again for later immediate-mode drawing.
 */
#include "CColoredArrays.h"

#include <GL/gl.h>

void CColoredArrays::Draw(unsigned mode) const
{
    if (m_Pos.empty())
        return;
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, m_Pos.data());
    glColorPointer(3, GL_FLOAT, 0, m_Col.data());
    glDrawArrays(mode, 0, static_cast<GLsizei>(Vertices()));
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

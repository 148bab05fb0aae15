/*
 * Draws the 3D view's helpers with immediate-mode OpenGL: a red wireframe box, three coloured axes
 * that each end in a stroked letter, and an enlarged point for the selection. Each function sets
 * its own colour and leaves it current, so later drawing must set a colour again. Push and pop
 * keep the letter and point translations from reaching later drawing.
 */
#include "CSceneDecor.h"

#include <GL/gl.h>

// The strip traces the z0 rectangle, rises along the x0,y0 edge and traces the z1 rectangle, so
// only that one vertical edge is drawn. The GL_LINES pair then crosses the z0 face along both
// diagonals.
void CSceneDecor::DrawBox(double x0, double y0, double z0, double x1, double y1, double z1)
{
    const float a = static_cast<float>(x0), b = static_cast<float>(y0), c = static_cast<float>(z0);
    const float d = static_cast<float>(x1), e = static_cast<float>(y1), f = static_cast<float>(z1);
    glColor3f(1.f, 0.f, 0.f);
    glBegin(GL_LINE_STRIP);
    glVertex3f(a, b, c);
    glVertex3f(d, b, c);
    glVertex3f(d, e, c);
    glVertex3f(a, e, c);
    glVertex3f(a, b, c);
    glVertex3f(a, b, f);
    glVertex3f(d, b, f);
    glVertex3f(d, e, f);
    glVertex3f(a, e, f);
    glVertex3f(a, b, f);
    glEnd();
    glBegin(GL_LINES);
    glVertex3f(a, b, c);
    glVertex3f(d, e, c);
    glVertex3f(a, e, c);
    glVertex3f(d, b, c);
    glEnd();
}

void CSceneDecor::DrawAxes()
{
    const double L = 10.0;
    // Texturing is turned off so the lines take their plain colour, and it stays off after the
    // function returns.
    glDisable(GL_TEXTURE_2D);
    glColor3f(1.f, 0.f, 0.f);
    glBegin(GL_LINES);
    glVertex3d(0, 0, 0);
    glVertex3d(L, 0, 0);
    glEnd();
    glPushMatrix();
    glTranslated(L + 0.5, 0, 0);
    glBegin(GL_LINES);
    glVertex3d(0, 1, 0);
    glVertex3d(1, 0, 0);
    glVertex3d(1, 1, 0);
    glVertex3d(0, 0, 0);
    glEnd();
    glPopMatrix();

    glColor3f(0.f, 1.f, 0.f);
    glBegin(GL_LINES);
    glVertex3d(0, 0, 0);
    glVertex3d(0, L, 0);
    glEnd();
    glPushMatrix();
    glTranslated(0, L + 0.5, 0);
    glBegin(GL_LINES);
    glVertex3d(0, 0, 0);
    glVertex3d(0.5, 0.5, 0);
    glVertex3d(1, 0, 0);
    glVertex3d(0.5, 0.5, 0);
    glVertex3d(0.5, 0.5, 0);
    glVertex3d(0.5, 1, 0);
    glEnd();
    glPopMatrix();

    glColor3f(0.f, 0.f, 1.f);
    glBegin(GL_LINES);
    glVertex3d(0, 0, 0);
    glVertex3d(0, 0, L);
    glEnd();
    glPushMatrix();
    glTranslated(0, 0, L + 0.5);
    glBegin(GL_LINES);
    glVertex3d(0, 0, 0);
    glVertex3d(1, 0, 0);
    glVertex3d(1, 0, 0);
    glVertex3d(0, 1, 0);
    glVertex3d(0, 1, 0);
    glVertex3d(1, 1, 0);
    glEnd();
    glPopMatrix();
}

void CSceneDecor::DrawSelectedPoint(double ox, double oy, double oz, double x, double y, double z)
{
    glPushMatrix();
    glColor3f(0.f, 0.f, 1.f);
    // glPushMatrix does not save the point size, so it is set back to 1 by hand after the point is
    // drawn.
    glPointSize(5.0f);
    glTranslated(ox, oy, oz);
    glBegin(GL_POINTS);
    glVertex3d(x, y, z);
    glEnd();
    glPointSize(1.0f);
    glPopMatrix();
}

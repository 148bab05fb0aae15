/*
 * SurfaceColour looks a surface type up in a fixed table and falls back to grey, LineColour picks
 * a colour by list position, and IsGap tests a point for the values that end a line. No function
 * keeps state.
 */
#include "CKeepLook.h"

#include "CVertex.h"

bool CKeepLook::SurfaceColour(int type, float rgb[3])
{
    struct Entry {
        int type;
        float r, g, b;
    };
    // Type 133 asks for red 4.0, which OpenGL clamps to 1.
    static const Entry table[] = {
        {0, 0.f, 0.f, 0.f},    {1, 1.f, 0.f, 0.f},    {2, 1.f, 1.f, 0.f},    {3, 0.f, 0.f, 1.f},
        {4, 0.f, 1.f, 0.f},    {5, 0.f, 1.f, 1.f},    {6, 0.5f, 1.f, 0.5f},  {128, 1.f, 0.f, 1.f},
        {131, 1.f, 0.5f, 1.f}, {132, 1.f, 0.8f, 1.f}, {133, 1.f, 0.8f, 1.f},
    };
    // A linear search; the first entry with the type wins.
    for (const Entry& e : table)
        if (e.type == type) {
            rgb[0] = e.r;
            rgb[1] = e.g;
            rgb[2] = e.b;
            return true;
        }
    // An unknown type gives grey 0.5 and false, so the caller can tell it apart from a listed
    // type.
    rgb[0] = rgb[1] = rgb[2] = 0.5f;
    return false;
}

void CKeepLook::LineColour(int position, float rgb[3])
{
    static const float table[10][3] = {{0, 0, 1}, {0, 1, 1}, {1, 0, 1}, {1, 1, 0},    {0, 0, 1},
                                       {1, 0, 0}, {0, 1, 1}, {1, 0, 0}, {0, 0.2f, 1}, {0, 0.2f, 1}};
    static const float extra[3][3] = {{0.2f, 1, 1}, {1, 0.2f, 1}, {1, 1, 0.2f}};
    // A negative position gets the first colour.
    const float* c = table[0];
    if (position >= 0 && position < 10)
        c = table[position];
    else if (position >= 10)
        c = extra[(position - 10) % 3];
    rgb[0] = c[0];
    rgb[1] = c[1];
    rgb[2] = c[2];
}

// Both values are compared exactly: y against -1.0 and the raw u against -1.
bool CKeepLook::IsGap(const CVertex& p) { return p.m_Y == -1.0 && p.m_U == -1; }

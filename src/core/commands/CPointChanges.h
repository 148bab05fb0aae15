#pragma once

#include <vector>

class CVertex;

// Coordinates that an edit changed: for each point moved, where it was and
// where it went. Built by taking the coordinates of every point an edit may
// move before it runs and keeping, afterwards, the ones that differ, so it
// holds exactly what the edit did without knowing how it decides.
class CPointChanges {
public:
    struct Coords {
        double x, y, z;
    };

    // Remembers the current coordinates of points (the candidates).
    void Capture(std::vector<CVertex*> points);
    // Keeps the captured points whose coordinates changed since Capture,
    // with their old and new values, and forgets the rest.
    void KeepChanged();

    void RestoreOld() const;
    void ApplyNew() const;

    bool IsEmpty() const { return m_Points.empty(); }
    int GetCount() const { return static_cast<int>(m_Points.size()); }

    static Coords Get(const CVertex& p);
    static void Set(CVertex& p, const Coords& c);
    // Bit for bit, so that -0.0 and NaN come back as they were.
    static bool Same(const Coords& a, const Coords& b);

private:
    std::vector<CVertex*> m_Points;
    std::vector<Coords> m_Old;
    std::vector<Coords> m_New;
};

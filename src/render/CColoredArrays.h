#pragma once

#include <cstddef>
#include <vector>

// Vertices with one colour each, kept as client vertex arrays and drawn with
// one glDrawArrays call.
class CColoredArrays {
public:
    void Add(double x, double y, double z, float r, float g, float b)
    {
        m_Pos.push_back(static_cast<float>(x));
        m_Pos.push_back(static_cast<float>(y));
        m_Pos.push_back(static_cast<float>(z));
        m_Col.push_back(r);
        m_Col.push_back(g);
        m_Col.push_back(b);
    }
    void Clear()
    {
        m_Pos.clear();
        m_Col.clear();
    }
    std::size_t Vertices() const { return m_Pos.size() / 3; }
    bool Empty() const { return m_Pos.empty(); }
    // Draws all vertices as primitives of mode (GL_TRIANGLES, GL_LINES, ...).
    void Draw(unsigned mode) const;

    const std::vector<float>& Positions() const { return m_Pos; }

private:
    std::vector<float> m_Pos;
    std::vector<float> m_Col;
};

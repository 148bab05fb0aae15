#pragma once

#include <cstdint>

// The shape shared by every file of the synthetic demo game: an oval circuit
// around the origin, hilly ground and a small deterministic random source.
class CSynthShape {
public:
    // Point on the centre line at t in [0, 1) (plan units), with its unit
    // direction of travel.
    static void CenterLine(double t, double& x, double& y, double& dx, double& dy);
    // Ground height at a plan point.
    static double Height(double x, double y);
    // Half the road's width.
    static constexpr double kHalfRoadWidth = 12.0;
    // Radii of the oval.
    static constexpr double kRadiusX = 600.0;
    static constexpr double kRadiusY = 380.0;
};

// Deterministic pseudo-random numbers (same sequence on every platform).
class CSynthRandom {
public:
    explicit CSynthRandom(std::uint32_t seed) : m_State(seed ? seed : 1u) {}
    std::uint32_t Next()
    {
        m_State ^= m_State << 13;
        m_State ^= m_State >> 17;
        m_State ^= m_State << 5;
        return m_State;
    }
    // In [0, 1).
    double Uniform() { return (Next() & 0xFFFFFF) / 16777216.0; }
    int Range(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<std::uint32_t>(hi - lo + 1)); }

private:
    std::uint32_t m_State;
};

#pragma once

#include <cmath>
#include <cstdint>

// Coordinates in files are signed 32-bit integers in units of 1/65535.
class CFixedPoint {
public:
    static double ToDouble(std::int32_t v) { return static_cast<double>(v) / 65535.0; }

    // Whether d has a value in the files' range: FromDouble holds it
    // without clamping (NaN and the infinities have none).
    static bool Holds(double d)
    {
        const double scaled = std::round(d * 65535.0);
        return scaled >= -2147483648.0 && scaled <= 2147483647.0;
    }

    // Rounded to the nearest integer (not truncated), so that every stored
    // value comes back unchanged; values beyond the 32-bit range are clamped.
    static std::int32_t FromDouble(double d)
    {
        double scaled = d * 65535.0;
        if (!(scaled == scaled))
            return 0;
        if (scaled >= 2147483647.0)
            return INT32_MAX;
        if (scaled <= -2147483648.0)
            return INT32_MIN;
        return static_cast<std::int32_t>(std::llround(scaled));
    }
};

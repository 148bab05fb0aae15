/*
 * Computes the oval centre line with its unit direction, and the ground height as a sum of sines
 * over the plan.
 */
#include "CSynthShape.h"

#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;
}

void CSynthShape::CenterLine(double t, double& x, double& y, double& dx, double& dy)
{
    double a = 2.0 * kPi * t;
    // A slightly squashed oval with a wiggle on one straight.
    x = kRadiusX * std::cos(a);
    y = kRadiusY * std::sin(a) + 40.0 * std::sin(3.0 * a);
    double tx = -kRadiusX * std::sin(a);
    // This is the derivative of x and y with respect to a. The wiggle's 40 becomes 120 through the
    // chain rule's factor 3, and dividing by len makes it unit length.
    double ty = kRadiusY * std::cos(a) + 120.0 * std::cos(3.0 * a);
    double len = std::sqrt(tx * tx + ty * ty);
    dx = tx / len;
    dy = ty / len;
}

double CSynthShape::Height(double x, double y)
{
    return 6.0 * std::sin(x / 90.0) * std::cos(y / 70.0) + 3.0 * std::sin((x + y) / 40.0);
}

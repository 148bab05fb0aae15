/*
 * Builds the 3D view's matrices on the CPU and projects points with them. Matrices are
 * column-major, so row r, column c sits at m[c * 4 + r], and operator* composes them so that the
 * right operand applies to a point first. Projection and ModelView are rebuilt from the stored
 * viewport, distance, rotations and look point on every call. Project multiplies a point by their
 * product, divides by clip w and maps the result to window pixels and depth.
 */
#include "CCamera.h"

#include <cmath>

namespace {
const double kPi = 3.14159265358979323846;
}

CCamera::Matrix CCamera::Matrix::Identity()
{
    Matrix r{};
    // The diagonal of a column-major 4x4 is elements 0, 5, 10 and 15.
    r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0;
    return r;
}

CCamera::Matrix CCamera::Matrix::operator*(const Matrix& o) const
{
    Matrix r{};
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            double s = 0.0;
            for (int k = 0; k < 4; ++k)
                s += m[k * 4 + row] * o.m[c * 4 + k];
            r.m[c * 4 + row] = s;
        }
    return r;
}

CCamera::Matrix CCamera::Perspective(double fovy, double aspect, double zNear, double zFar)
{
    Matrix r{};
    // fovy is the full vertical angle in degrees, so fovy * pi / 360 is half of it in radians and
    // f is its cotangent; for 45 degrees f = 1 / tan(22.5°) ≈ 2.414.
    double f = 1.0 / std::tan(fovy * kPi / 360.0);
    r.m[0] = f / aspect;
    r.m[5] = f;
    r.m[10] = (zFar + zNear) / (zNear - zFar);
    // Puts minus the eye-space z into clip w, which gives the perspective divide in Project.
    r.m[11] = -1.0;
    r.m[14] = 2.0 * zFar * zNear / (zNear - zFar);
    return r;
}

CCamera::Matrix CCamera::Translation(double x, double y, double z)
{
    Matrix r = Matrix::Identity();
    // The translation lives in the last column, elements 12 to 14.
    r.m[12] = x;
    r.m[13] = y;
    r.m[14] = z;
    return r;
}

CCamera::Matrix CCamera::Rotation(double degrees, double x, double y, double z)
{
    double len = std::sqrt(x * x + y * y + z * z);
    Matrix r = Matrix::Identity();
    // A zero axis has no direction, so identity is returned instead of dividing by zero.
    if (len == 0.0)
        return r;
    x /= len;
    y /= len;
    z /= len;
    double a = degrees * kPi / 180.0;
    double c = std::cos(a), s = std::sin(a), t = 1.0 - c;
    // The rotation about the unit axis that glRotated builds, written column by column.
    r.m[0] = x * x * t + c;
    r.m[1] = y * x * t + z * s;
    r.m[2] = x * z * t - y * s;
    r.m[4] = x * y * t - z * s;
    r.m[5] = y * y * t + c;
    r.m[6] = y * z * t + x * s;
    r.m[8] = x * z * t + y * s;
    r.m[9] = y * z * t - x * s;
    r.m[10] = z * z * t + c;
    return r;
}

// A viewport of height 0 would divide by zero, so w itself is used; 640 x 0 gives 640.
double CCamera::Aspect(int w, int h) { return h == 0 ? static_cast<double>(w) : static_cast<double>(w) / h; }

CCamera::Matrix CCamera::Projection() const
{
    return Perspective(kFieldOfView, Aspect(m_Width, m_Height), kNear, kFar);
}

CCamera::Matrix CCamera::CameraView() const
{
    // The right-most factor applies first: a point is turned about z, then y, then x, and is
    // finally moved m_Distance along -z, in front of the eye.
    return Translation(0.0, 0.0, -m_Distance) * Rotation(m_RotX, 1, 0, 0) * Rotation(m_RotY, 0, 1, 0) *
           Rotation(m_RotZ, 0, 0, 1);
}

// The look point moves to the origin before the rotations, so the view pivots around it.
CCamera::Matrix CCamera::ModelView() const { return CameraView() * Translation(-m_LookX, -m_LookY, -m_LookZ); }

bool CCamera::Project(double x, double y, double z, double& wx, double& wy) const
{
    double wz = 0.0;
    return Project(x, y, z, wx, wy, wz);
}

bool CCamera::Project(double x, double y, double z, double& wx, double& wy, double& wz) const
{
    Matrix pm = Projection() * ModelView();
    double in[4] = {x, y, z, 1.0};
    double out[4];
    for (int row = 0; row < 4; ++row) {
        double s = 0.0;
        for (int k = 0; k < 4; ++k)
            s += pm.m[k * 4 + row] * in[k];
        out[row] = s;
    }
    // w is 0 only for points with eye-space z of 0, where no divide is possible.
    if (out[3] == 0.0)
        return false;
    double nx = out[0] / out[3], ny = out[1] / out[3], nz = out[2] / out[3];
    // Normalized coordinates -1..1 map to 0..width; nx of 0 on a 640-wide viewport gives 320.
    wx = m_Width * (nx + 1.0) / 2.0;
    wy = m_Height * (ny + 1.0) / 2.0;
    wz = (nz + 1.0) / 2.0;
    return true;
}

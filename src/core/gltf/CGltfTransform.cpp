/*
 * Affine transforms for glTF nodes, held as a row-major 3x3 linear part and a translation. OfNode
 * builds one from a node's matrix, or else from its translation, rotation and scale. operator*
 * composes transforms, Apply moves points, and Inverse undoes a rigid one. RootTurn and FromZUp
 * give the two fixed turns, and Unturned, Identity and Determinant test a result.
 */
#include "CGltfTransform.h"

#include <cmath>

namespace {
const double kHalfSqrt2 = 0.70710678118654752440;
}

CGltfTransform CGltfTransform::OfNode(const tinygltf::Node& n)
{
    CGltfTransform t;
    if (n.matrix.size() == 16) {
        // Column major.
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c)
                t.m_L[static_cast<std::size_t>(r * 3 + c)] = n.matrix[static_cast<std::size_t>(c * 4 + r)];
            t.m_T[static_cast<std::size_t>(r)] = n.matrix[static_cast<std::size_t>(12 + r)];
        }
        return t;
    }
    if (n.translation.size() == 3)
        t.m_T = {n.translation[0], n.translation[1], n.translation[2]};
    double x = 0, y = 0, z = 0, w = 1;
    if (n.rotation.size() == 4) {
        x = n.rotation[0];
        y = n.rotation[1];
        z = n.rotation[2];
        w = n.rotation[3];
        // Normalizing turns a slightly off quaternion into a pure rotation; an all-zero one is
        // left as is and gives the identity matrix below.
        const double len = std::sqrt(x * x + y * y + z * z + w * w);
        if (len > 0) {
            x /= len;
            y /= len;
            z /= len;
            w /= len;
        }
    }
    // This is the unit-quaternion rotation matrix, written row major.
    const double r[9] = {1 - 2 * (y * y + z * z), 2 * (x * y - z * w),     2 * (x * z + y * w),
                         2 * (x * y + z * w),     1 - 2 * (x * x + z * z), 2 * (y * z - x * w),
                         2 * (x * z - y * w),     2 * (y * z + x * w),     1 - 2 * (x * x + y * y)};
    double s[3] = {1, 1, 1};
    if (n.scale.size() == 3)
        s[0] = n.scale[0], s[1] = n.scale[1], s[2] = n.scale[2];
    // Multiplying column j by s[j] gives rotation * scale, so the scale acts first.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            t.m_L[static_cast<std::size_t>(i * 3 + j)] = r[i * 3 + j] * s[j];
    return t;
}

CGltfTransform CGltfTransform::RootTurn()
{
    tinygltf::Node n;
    // x = -sin 45 degrees and w = cos 45 degrees make -90 degrees about x, which sends (x, y, z)
    // to (x, z, -y).
    n.rotation = {-kHalfSqrt2, 0.0, 0.0, kHalfSqrt2};
    return OfNode(n);
}

CGltfTransform CGltfTransform::FromZUp()
{
    CGltfTransform t;
    // The rows (1,0,0), (0,0,1), (0,-1,0) are the point form FromZUp(x, y, z) written as a matrix.
    t.m_L = {1, 0, 0, 0, 0, 1, 0, -1, 0};
    return t;
}

CGltfTransform CGltfTransform::operator*(const CGltfTransform& o) const
{
    // The result applies o first and then this: L = L * o.L and T = L * o.T + T.
    CGltfTransform t;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            double v = 0;
            for (int k = 0; k < 3; ++k)
                v += m_L[static_cast<std::size_t>(i * 3 + k)] * o.m_L[static_cast<std::size_t>(k * 3 + j)];
            t.m_L[static_cast<std::size_t>(i * 3 + j)] = v;
        }
        double v = m_T[static_cast<std::size_t>(i)];
        for (int k = 0; k < 3; ++k)
            v += m_L[static_cast<std::size_t>(i * 3 + k)] * o.m_T[static_cast<std::size_t>(k)];
        t.m_T[static_cast<std::size_t>(i)] = v;
    }
    return t;
}

CGltfTransform CGltfTransform::Inverse() const
{
    CGltfTransform t;
    // The transpose is the inverse only when the linear part is a pure rotation; the translation
    // becomes -transpose(L) * T.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            t.m_L[static_cast<std::size_t>(i * 3 + j)] = m_L[static_cast<std::size_t>(j * 3 + i)];
    for (int i = 0; i < 3; ++i) {
        double v = 0;
        for (int k = 0; k < 3; ++k)
            v -= t.m_L[static_cast<std::size_t>(i * 3 + k)] * m_T[static_cast<std::size_t>(k)];
        t.m_T[static_cast<std::size_t>(i)] = v;
    }
    return t;
}

bool CGltfTransform::Unturned(double eps) const
{
    // i % 4 == 0 picks indices 0, 4 and 8, the diagonal; the negated comparison also fails on NaN.
    for (int i = 0; i < 9; ++i)
        if (!(std::fabs(m_L[static_cast<std::size_t>(i)] - (i % 4 == 0 ? 1.0 : 0.0)) <= eps))
            return false;
    return true;
}

bool CGltfTransform::Identity(double moveEps) const
{
    for (double t : m_T)
        if (!(std::fabs(t) <= moveEps))
            return false;
    return Unturned();
}

double CGltfTransform::Determinant() const
{
    const std::array<double, 9>& m = m_L;
    // This is a cofactor expansion along the first row; the result is negative when the linear
    // part mirrors.
    return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) + m[2] * (m[3] * m[7] - m[4] * m[6]);
}

std::array<double, 3> CGltfTransform::Apply(const std::array<double, 3>& p) const
{
    std::array<double, 3> out{};
    for (std::size_t i = 0; i < 3; ++i)
        out[i] = m_L[i * 3] * p[0] + m_L[i * 3 + 1] * p[1] + m_L[i * 3 + 2] * p[2] + m_T[i];
    return out;
}

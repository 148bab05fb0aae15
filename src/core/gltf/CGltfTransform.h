#pragma once

#include <tiny_gltf.h>

#include <array>

// An affine transform of glTF nodes: a 3x3 linear part (rotation and
// scale) and a translation, in doubles.
class CGltfTransform {
public:
    CGltfTransform() = default;

    // The node's own transform: its matrix, else translation * rotation *
    // scale.
    static CGltfTransform OfNode(const tinygltf::Node& n);
    // The export's root turn: -90 degrees about x, so that the game's
    // height is glTF's up.
    static CGltfTransform RootTurn();
    // A file written with Blender's "+Y Up" off holds Blender's own axes:
    // (x, y, z) of the file are (x, -z, y) of the same file written Y up.
    // This turns the former into the latter.
    static CGltfTransform FromZUp();
    // The point (x, y, z) of a Z-up file as the same file written Y up.
    static std::array<float, 3> FromZUp(float x, float y, float z) { return {x, z, -y}; }

    CGltfTransform operator*(const CGltfTransform& o) const;
    CGltfTransform Inverse() const; // of a rotation and translation only

    const std::array<double, 3>& Translation() const { return m_T; }
    // The linear part alone (no translation).
    CGltfTransform Turn() const
    {
        CGltfTransform t = *this;
        t.m_T = {0, 0, 0};
        return t;
    }
    double Determinant() const;
    // The point p moved by the transform.
    std::array<double, 3> Apply(const std::array<double, 3>& p) const;
    // Whether the linear part is the identity (no rotation or scale), to
    // within eps.
    bool Unturned(double eps = 1e-5) const;
    // Whether it is the identity, the translation within moveEps.
    bool Identity(double moveEps = 1e-3) const;

private:
    std::array<double, 9> m_L = {1, 0, 0, 0, 1, 0, 0, 0, 1}; // row major
    std::array<double, 3> m_T = {0, 0, 0};
};

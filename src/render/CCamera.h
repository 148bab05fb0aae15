#pragma once

// The 3D view's transform, computed on the CPU as OpenGL computes it: a
// perspective projection, a dolly along the viewing axis, three rotations and
// the look-point translation. Picking projects points with it, so it works
// without an OpenGL context.
class CCamera {
public:
    static constexpr double kFieldOfView = 45.0;
    static constexpr double kNear = 0.3;
    static constexpr double kFar = 20000.0;

    // Column-major 4x4 matrices, as glLoadMatrixd takes them.
    struct Matrix {
        double m[16];
        static Matrix Identity();
        Matrix operator*(const Matrix& o) const;
    };

    static Matrix Perspective(double fovy, double aspect, double zNear, double zFar);
    static Matrix Translation(double x, double y, double z);
    static Matrix Rotation(double degrees, double x, double y, double z);

    // Aspect ratio of a w x h viewport; w when h is 0.
    static double Aspect(int w, int h);

    void SetViewport(int w, int h)
    {
        m_Width = w;
        m_Height = h;
    }
    void SetDistance(double d) { m_Distance = d; }
    void SetRotation(double rx, double ry, double rz)
    {
        m_RotX = rx;
        m_RotY = ry;
        m_RotZ = rz;
    }
    void SetLookPoint(double x, double y, double z)
    {
        m_LookX = x;
        m_LookY = y;
        m_LookZ = z;
    }

    Matrix Projection() const;
    // Dolly and rotations, without the look point.
    Matrix CameraView() const;
    // CameraView followed by the translation by minus the look point.
    Matrix ModelView() const;

    // gluProject: window coordinates (origin bottom left); false when the
    // point's clip w is 0.
    bool Project(double x, double y, double z, double& wx, double& wy) const;
    // The same with the window depth: 0 on the near plane, 1 on the far
    // plane; points behind the eye or nearer than the near plane fall
    // outside [0, 1].
    bool Project(double x, double y, double z, double& wx, double& wy, double& wz) const;

    int Width() const { return m_Width; }
    int Height() const { return m_Height; }

private:
    int m_Width = 1;
    int m_Height = 1;
    double m_Distance = 100.0;
    double m_RotX = -70.0, m_RotY = 0.0, m_RotZ = 140.0;
    double m_LookX = 0.0, m_LookY = 0.0, m_LookZ = 0.0;
};

/*
 * Builds, inverts, multiplies and takes apart the 4x4 matrices that place scene nodes. Composing
 * and decomposing mirror each other: the angles are recovered from the same sine and cosine
 * products that were multiplied in. Each function returns a new matrix or transform and leaves its
 * arguments alone.
 */
#include "fbx/fbx_matrix.h"

#include <cmath>

namespace CompactFbxBuilder {

namespace {

constexpr double kDegreesToRadians = 3.14159265358979323846 / 180.0;
constexpr double kRadiansToDegrees = 57.29577951308232;

// Row-major index: the translation in row 3 sits at elements 12 to 14.
inline double &at(Matrix4 &m, int row, int column) { return m[static_cast<std::size_t>(row * 4 + column)]; }
inline double at(const Matrix4 &m, int row, int column) { return m[static_cast<std::size_t>(row * 4 + column)]; }

}  // namespace

Matrix4 identityMatrix()
{
    return Matrix4{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

Matrix4 composeNodeMatrix(const Vector3 &translation, const Vector3 &rotation, const Vector3 &scaling)
{
    const double ax = rotation[0] * kDegreesToRadians;
    const double ay = rotation[1] * kDegreesToRadians;
    const double az = rotation[2] * kDegreesToRadians;
    const double sx = std::sin(ax), cx = std::cos(ax);
    const double sy = std::sin(ay), cy = std::cos(ay);
    const double sz = std::sin(az), cz = std::cos(az);

    Matrix4 m{};
    // Each row is one axis of the rotation X, then Y, then Z, times that axis' own scale. Scaling
    // whole rows is what applies the scale before the rotation for row vectors.
    at(m, 0, 0) = scaling[0] * (cy * cz);
    at(m, 0, 1) = scaling[0] * (cy * sz);
    at(m, 0, 2) = scaling[0] * (-sy);
    at(m, 1, 0) = scaling[1] * (sx * sy * cz - cx * sz);
    at(m, 1, 1) = scaling[1] * (sx * sy * sz + cx * cz);
    at(m, 1, 2) = scaling[1] * (sx * cy);
    at(m, 2, 0) = scaling[2] * (cx * sy * cz + sx * sz);
    at(m, 2, 1) = scaling[2] * (cx * sy * sz - sx * cz);
    at(m, 2, 2) = scaling[2] * (cx * cy);
    at(m, 3, 0) = translation[0];
    at(m, 3, 1) = translation[1];
    at(m, 3, 2) = translation[2];
    at(m, 3, 3) = 1.0;
    return m;
}

// Transposes the 3x3 part and divides by each axis' squared length: once to undo the scale in the
// copied value, once for the inverse scale itself. An X axis of (2, 0, 0) with translation 6 gives
// factor 0.25, so the entry is 0.5 and the new translation -(6 * 2) * 0.25 = -3; x = 1 maps to 8
// and back to 1.
Matrix4 invertNodeMatrix(const Matrix4 &m)
{
    Matrix4 r{};
    for (int j = 0; j < 3; ++j) {
        const double lengthSquared =
            at(m, j, 0) * at(m, j, 0) + at(m, j, 1) * at(m, j, 1) + at(m, j, 2) * at(m, j, 2);
        const double factor = lengthSquared != 0.0 ? 1.0 / lengthSquared : 0.0;
        for (int i = 0; i < 3; ++i)
            at(r, i, j) = at(m, j, i) * factor;
        at(r, 3, j) = -(at(m, 3, 0) * at(m, j, 0) + at(m, 3, 1) * at(m, j, 1) + at(m, 3, 2) * at(m, j, 2)) * factor;
    }
    at(r, 3, 3) = 1.0;
    return r;
}

Matrix4 multiplyMatrices(const Matrix4 &a, const Matrix4 &b)
{
    Matrix4 r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            // Summed in a local, with the row of `a` against the column of `b`.
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += at(a, i, k) * at(b, k, j);
            at(r, i, j) = sum;
        }
    return r;
}

NodeTransform decomposeNodeMatrix(const Matrix4 &m)
{
    NodeTransform t;
    t.Translation = {at(m, 3, 0), at(m, 3, 1), at(m, 3, 2)};

    // Holds the transpose, so a[r] is column r of the matrix and the lengths below are column
    // lengths. They equal the axis scales when the scaling is uniform.
    double a[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            a[r][c] = at(m, c, r);
    for (int r = 0; r < 3; ++r) {
        const double length = std::sqrt(a[r][0] * a[r][0] + a[r][1] * a[r][1] + a[r][2] * a[r][2]);
        t.Scaling[static_cast<std::size_t>(r)] = length;
        // A column of length zero stays zero: its angles then come out as 0.
        if (length != 0.0)
            for (int c = 0; c < 3; ++c)
                a[r][c] /= length;
    }
    // For a composed matrix these two entries are sin(x)cos(y) and cos(x)cos(y), so their ratio
    // gives the X angle.
    const double rx = std::atan2(a[2][1], a[2][2]);
    // Turning back by rx leaves cos(y) as a length that is not negative, which keeps ry within -90
    // to 90 degrees.
    const double ry = std::atan2(-a[2][0], std::cos(rx) * a[2][2] + std::sin(rx) * a[2][1]);
    const double rz = std::atan2(a[1][0], a[0][0]);
    t.Rotation = {rx * kRadiansToDegrees, ry * kRadiansToDegrees, rz * kRadiansToDegrees};
    return t;
}

// With w = 1 the point takes up the translation in row 3; with w = 0 it is treated as a direction
// and only rotated and scaled.
Vector4 transformPoint(const Vector4 &p, const Matrix4 &m)
{
    Vector4 r{};
    for (int j = 0; j < 4; ++j)
        r[static_cast<std::size_t>(j)] = p[0] * at(m, 0, j) + p[1] * at(m, 1, j) + p[2] * at(m, 2, j) +
                                         p[3] * at(m, 3, j);
    return r;
}

}  // namespace CompactFbxBuilder

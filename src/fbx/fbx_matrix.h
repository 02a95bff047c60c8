// Node matrices of the FBX scene.
//
// A matrix is 16 doubles row by row. Rows 0 to 2 are the node's X, Y and Z
// axes (each scaled by that axis' scale), row 3 is the translation followed by
// 1, and column 3 is (0, 0, 0, 1). A point p transforms as the row vector p*M,
// so A*B applies A first, then B. Rotations are Euler angles in degrees applied
// about X, then Y, then Z, after the scaling and before the translation.
#pragma once

#include <array>

namespace CompactFbxBuilder {

using Matrix4 = std::array<double, 16>;
using Vector3 = std::array<double, 3>;
using Vector4 = std::array<double, 4>;

struct NodeTransform {
    Vector3 Translation{0, 0, 0};
    Vector3 Rotation{0, 0, 0};  // degrees, XYZ order
    Vector3 Scaling{1, 1, 1};
};

Matrix4 identityMatrix();

// Scale, then rotation about X, Y, Z (degrees), then translation.
Matrix4 composeNodeMatrix(const Vector3 &translation, const Vector3 &rotation, const Vector3 &scaling);

// Inverse of an affine matrix whose upper-left 3x3 has mutually orthogonal
// rows (any product of scale and rotation). A row of length zero (an axis
// scaled to nothing) has no inverse; it contributes zeros, so the result stays
// finite.
Matrix4 invertNodeMatrix(const Matrix4 &m);

// a*b (a applied first).
Matrix4 multiplyMatrices(const Matrix4 &a, const Matrix4 &b);

// Translation, rotation (degrees, XYZ order, ry in [-90, 90]) and per-column
// scaling of a node matrix. Exact for matrices made by composeNodeMatrix with
// uniform scaling; with non-uniform scaling and rotation the angles are
// approximate.
NodeTransform decomposeNodeMatrix(const Matrix4 &m);

// The row vector (x, y, z, w) * m.
Vector4 transformPoint(const Vector4 &p, const Matrix4 &m);

}  // namespace CompactFbxBuilder

#include "scene/source_frame.h"

#include "fbx/fbx_matrix.h"

#include <cmath>

namespace Scene {

namespace {

using CompactFbxBuilder::composeNodeMatrix;
using CompactFbxBuilder::decomposeNodeMatrix;
using CompactFbxBuilder::multiplyMatrices;

// The turn Z up -> Y up as a row-vector matrix (p * kTurn), and its inverse.
constexpr Matrix4 kTurn{1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1};
constexpr Matrix4 kTurnBack{1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1};

// Euler angles of a pure rotation matrix, with the noise of the product
// (1e-15 where a 0 belongs) taken away.
Vector3 anglesOf(const Matrix4 &rotation)
{
    Vector3 angles = decomposeNodeMatrix(rotation).Rotation;
    for (double &a : angles) {
        const double whole = std::round(a);
        if (std::fabs(a - whole) < 1e-9)
            a = whole == 0.0 ? 0.0 : whole;
    }
    return angles;
}

}  // namespace

Vector3 SourceFrame::turned(const Vector3 &v) const
{
    return m_turn ? Vector3{v[0], v[2], -v[1]} : v;
}

void SourceFrame::points(std::vector<double> &xyz) const
{
    if (identity())
        return;
    for (std::size_t i = 0; i + 2 < xyz.size(); i += 3) {
        const double y = xyz[i + 1];
        const double z = xyz[i + 2];
        xyz[i] *= m_scale;
        xyz[i + 1] = (m_turn ? z : y) * m_scale;
        xyz[i + 2] = (m_turn ? -y : z) * m_scale;
    }
}

void SourceFrame::directions(std::vector<double> &xyz) const
{
    if (!m_turn)
        return;
    for (std::size_t i = 0; i + 2 < xyz.size(); i += 3) {
        const double y = xyz[i + 1];
        xyz[i + 1] = xyz[i + 2];
        xyz[i + 2] = -y;
    }
}

void SourceFrame::placement(Mesh &mesh) const
{
    if (identity())
        return;
    const Vector3 t = turned(mesh.Translation);
    mesh.Translation = {t[0] * m_scale, t[1] * m_scale, t[2] * m_scale};
    if (!m_turn)
        return;
    // turn^-1 * S * R * T * turn: the rotation is conjugated, the scaling
    // swaps its y and z, the translation is turned.
    const Matrix4 rotation = composeNodeMatrix({0, 0, 0}, mesh.Rotation, {1, 1, 1});
    mesh.Rotation = anglesOf(multiplyMatrices(multiplyMatrices(kTurnBack, rotation), kTurn));
    mesh.Scaling = {mesh.Scaling[0], mesh.Scaling[2], mesh.Scaling[1]};
}

void SourceFrame::bone(Bone &bone) const
{
    if (identity())
        return;
    // Model space turned: bind * turn, placement kept as S * (R * turn) * T'.
    const Vector3 t = turned(bone.Translation);
    bone.Translation = {t[0] * m_scale, t[1] * m_scale, t[2] * m_scale};
    if (m_turn)
        bone.Rotation = anglesOf(multiplyMatrices(composeNodeMatrix({0, 0, 0}, bone.Rotation, {1, 1, 1}), kTurn));
    bone.Bind = composeNodeMatrix(bone.Translation, bone.Rotation, bone.Scaling);
}

}  // namespace Scene

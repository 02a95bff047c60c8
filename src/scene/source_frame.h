// The frame every output is written in: Y up, and lengths in the unit the
// output states. A source that lies Z up is turned (x, y, z) -> (x, z, -y),
// a rotation of -90 degrees about X, so nothing is mirrored and the winding
// stays; lengths are multiplied by one factor (the source's unit in the
// output's). Points, directions, the mesh placement and the bones are
// changed together, so a placed, skinned mesh still sits on its bones.
#pragma once

#include "model/parameter_list.h"
#include "scene/decoded_scene.h"

#include <vector>

namespace Scene {

class SourceFrame {
public:
    SourceFrame() = default;
    SourceFrame(SourceUpAxis up, double lengthScale) : m_turn(up == SourceUpAxis::Z), m_scale(lengthScale) {}

    // Nothing changes: Y up and a factor of 1.
    bool identity() const { return !m_turn && m_scale == 1.0; }
    bool turns() const { return m_turn; }
    double lengthScale() const { return m_scale; }

    // Positions, 3 per value: turned and scaled.
    void points(std::vector<double> &xyz) const;
    // Normals, tangents, binormals, 3 per value: turned only.
    void directions(std::vector<double> &xyz) const;
    // A mesh's placement (Translation, Rotation, Scaling), for vertices
    // given in the turned frame: the conjugate of the stored one.
    void placement(Mesh &mesh) const;
    // A bone's model-space placement and bind matrix.
    void bone(Bone &bone) const;

private:
    Vector3 turned(const Vector3 &v) const;

    bool m_turn = false;
    double m_scale = 1.0;
};

}  // namespace Scene

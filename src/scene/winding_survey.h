// Whether a list's faces are wound the way its stored normals say: a face
// whose corners turn clockwise seen from where its normals point is inside
// out in every reader (culled, or lit from behind). The survey decodes the
// positions, faces and normals as an export writes them (InvertAxis and
// ReverseWinding applied), one mesh at a time.
#pragma once

#include "common/progress.h"
#include "scene/decoded_scene.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <vector>

class CheckedList;

struct WindingCount {
    int Mesh = 0;  // position in the list
    QString MeshName;
    std::size_t Faces = 0;    // faces with an area and stored normals that point somewhere
    std::size_t Opposed = 0;  // of them, faces whose normals point against their winding

    bool mostOpposed() const { return Faces > 0 && Opposed * 2 > Faces; }
};

// One face's verdict: +1 its corners' normals agree with its winding, -1
// they oppose it, 0 no verdict (no area, normals that cancel, indices out of
// range).
int faceWindingVerdict(const Scene::Mesh &mesh, std::size_t face);

// The counts of one decoded mesh (positions, faces and normals loaded);
// Faces is 0 without normals.
WindingCount countWinding(const Scene::Mesh &mesh);

// Every mesh of the checked list that has normals. Empty when the decode
// failed or was cancelled.
std::vector<WindingCount> surveyWinding(const CheckedList &checked, Progress *progress = nullptr);

// One warning per mesh whose stored normals mostly oppose its winding,
// naming the fix.
QStringList windingWarnings(const std::vector<WindingCount> &counts);

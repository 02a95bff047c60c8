// What the renderer shows of a scene: the options of the viewer's command
// line (viewer/viewer_options.h parses them) and of the preview's tool bar.
#pragma once

namespace viewer {

// Where the shading normals come from.
enum class NormalSource {
    Automatic,  // the file's normals where a mesh has them, else face normals
    FaceNormals,  // "-fn"
    FileNormals,  // "-dn" (the normals are drawn as well)
};

struct ViewOptions {
    bool PointCloud = false;  // "-pc": vertices as points, no faces
    NormalSource Normals = NormalSource::Automatic;
    bool DrawNormals = false;  // "-dn"
    bool FrontGrid = false;  // "-gf": front orthographic view with the layout grid
    bool DrawTangents = false;  // "-dt"
    bool DrawBinormals = false;  // "-db"
    bool VertexColors = false;  // "-vc"
    bool BoneNames = false;  // "-nn"
    // Build the wireframe lines (the viewer's W shows them at any time; the
    // window's preview asks for them only in its wireframe mode).
    bool WireframeLines = true;
};

}  // namespace viewer

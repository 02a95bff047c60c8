// Turning a mesh whose attributes are stored per corner (or indexed per
// corner) into one whose every attribute is one value per vertex, for the
// formats and views that know only per-vertex data (glTF, the live preview).
//
// A vertex is split into one copy per distinct combination of the values its
// corners carry; corners whose values are equal (bit for bit) share a copy,
// so a vertex whose corners agree stays one vertex. Every copy carries the
// vertex's position, its per-vertex attributes and its skin influences.
// Copies are numbered in the order their first corner comes.
#pragma once

#include "scene/decoded_scene.h"

namespace Scene {

// Rewrites `mesh` in place (Positions, the attributes, FaceVertices,
// Influences; every AttributeMap becomes PerVertex). An attribute whose
// values do not fit its mapping (too few values, an index past them) is
// dropped rather than read out of range; face vertices outside the
// positions are left to the writer's own check. Does nothing to a mesh
// without corner attributes. Returns the number of vertices afterwards.
//
// With `origin`, the arrays of one value per vertex (the positions, the
// attributes stored per vertex) and the influences are left as they are,
// still one per vertex of the mesh, and origin[copy] tells each copy's
// vertex: a writer that reads them through it spares copying them.
std::size_t splitCornerAttributes(Mesh &mesh, std::vector<std::uint32_t> *origin = nullptr);

// The values (`components` doubles each) fit their mapping for `corners`
// corners of `vertices` vertices: enough of them for every vertex or corner,
// or an index in range for every corner. An empty array fits.
bool valuesFitMapping(const std::vector<double> &values, std::size_t components, const AttributeMap &map,
                      std::size_t corners, std::size_t vertices);

}  // namespace Scene

// FBX export of CMeshExtractor: the engine's operation over the one export
// path (fbx/fbx_export.h: decodeScene into the FBX sink).
#include "extract/mesh_extractor.h"

#include "fbx/fbx_export.h"

bool CMeshExtractor::exportFbx(const CheckedList &checked, const QString &path, bool uvLayout, bool withSkin,
                               QString *error)
{
    SceneOptions options;
    options.UVLayout = uvLayout;
    options.WithSkin = withSkin;
    return exportFbxFile(checked, path, options, error);
}

// A parameter list and a source file from one input: check, then decode and
// export whatever passes. Layout of the input: 2 bytes little-endian length L,
// L bytes of list text, the rest is the source file.
#include "fuzz_list_input.h"

#include "extract/check_param_list.h"
#include "extract/mesh_extractor.h"
#include "extract/scene_export.h"
#include "fbx/fbx_export.h"
#include "inspect/data_print.h"
#include "model/list_views.h"
#include "plc/plc_reader.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

using fuzzinput::workFolder;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::optional<ParameterList> input = fuzzinput::listWithSource(data, size);
    if (!input)
        return 0;
    ParameterList &list = *input;

    CMeshExtractor engine;
    checkAndExport(engine, list, CheckOptions(), workFolder() + QStringLiteral("/out.fbx"), SceneOptions(),
                   workFolder());
    // The other writers on the same decoded scene.
    CheckResult checked = checkListForExport(engine, list, CheckOptions());
    if (checked) {
        checked.value().setListFolder(workFolder());
        for (const SceneFormat format :
             {SceneFormat::FbxBinary, SceneFormat::Glb, SceneFormat::Gltf, SceneFormat::Obj})
            exportSceneFile(checked.value(), workFolder() + QStringLiteral("/out.") + sceneFormatName(format), format,
                            SceneOptions());
    }

    // Every print of every mesh runs its own check first.
    for (int mesh = 0; mesh < static_cast<int>(list.MeshParamSets.size()) && mesh < 4; ++mesh) {
        for (int a = 0; a <= static_cast<int>(PrintAttribute::PolygonIndices); ++a) {
            const auto attribute = static_cast<PrintAttribute>(a);
            std::optional<ParameterList> context = printContextFromStoredMesh(list, mesh, attribute);
            if (context)
                runPrint(engine, *context, attribute);
        }
    }
    return 0;
}

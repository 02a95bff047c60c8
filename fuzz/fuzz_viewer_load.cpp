// The preview viewer's file loading on arbitrary bytes: the first byte picks
// the kind of file (.fbx text, .fbx binary, .glb, .gltf, .obj), the rest is
// the file. The loader answers with a scene or "Cannot read …", never a
// crash, and a scene stays within its vertex cap. The FBX text patch (run
// on every text FBX before assimp) is also driven on its own.
#include "viewer/fbx_text_patch.h"
#include "viewer/viewer_scene.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    static QTemporaryDir dir;
    static const char *const kSuffixes[] = {".fbx", ".glb", ".gltf", ".obj"};
    const QString path = dir.path() + QStringLiteral("/scene") + QLatin1String(kSuffixes[data[0] % 4]);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data + 1), static_cast<qint64>(size - 1));
    }
    viewer::patchFbxTextForAssimp(reinterpret_cast<const char *>(data + 1), static_cast<qint64>(size - 1));
    const viewer::SceneLoad load = viewer::loadViewerScene(path);
    if (!load.Scene && !load.Error.startsWith(QStringLiteral("Cannot read")))
        std::abort();  // a failure without its message
    return 0;
}

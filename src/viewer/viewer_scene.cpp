/*
 * Reads a preview file through assimp and flattens it into plain lists of meshes and joints in
 * world coordinates. The loader checks the path, maps or reads the bytes, lets
 * patchFbxTextForAssimp adjust them and imports the result from memory. A builder then walks the
 * node tree, multiplying transforms on the way down, and copies out what the viewer draws. The
 * copies matter because the imported scene belongs to an importer that ends with the load. Broken
 * input ends in an error text, whereas data that is merely left out ends in a warning.
 */
#include "viewer/viewer_scene.h"

#include "viewer/fbx_text_patch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMatrix4x4>
#include <QRegularExpression>

#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/material.h>
#include <assimp/mesh.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>

namespace viewer {

namespace {

QString tr(const char *text) { return QCoreApplication::translate("ViewerScene", text); }

bool finite(const QVector3D &v) { return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()); }

QMatrix4x4 toMatrix(const aiMatrix4x4 &m)
{
    // Both are written row by row with the translation in the last column.
    return QMatrix4x4(m.a1, m.a2, m.a3, m.a4, m.b1, m.b2, m.b3, m.b4, m.c1, m.c2, m.c3, m.c4, m.d1, m.d2, m.d3,
                      m.d4);
}

QVector3D toVector(const aiVector3D &v) { return QVector3D(v.x, v.y, v.z); }

// Applies a 3x3 matrix without translation and brings the result back to length 1, since scaling
// in a node would otherwise change it. A zero vector stays zero.
QVector3D directionThrough(const QMatrix3x3 &m, const aiVector3D &v)
{
    const QVector3D mapped(m(0, 0) * v.x + m(0, 1) * v.y + m(0, 2) * v.z,
                           m(1, 0) * v.x + m(1, 1) * v.y + m(1, 2) * v.z,
                           m(2, 0) * v.x + m(2, 1) * v.y + m(2, 2) * v.z);
    return mapped.normalized();
}

QString nodeName(const aiNode &node) { return QString::fromUtf8(node.mName.data, static_cast<int>(node.mName.length)); }

bool isNullNode(const aiNode &node)
{
    // Get() fails when the node lacks this entry or holds it with another type; the node then does
    // not count as null.
    bool isNull = false;
    return node.mMetaData && node.mMetaData->Get("IsNull", isNull) && isNull;
}

// For every node below `root`: whether it or anything below it carries a mesh.
std::map<const aiNode *, bool> meshHolders(const aiNode *root)
{
    // Parents come before their children in `order`; walking it backwards
    // settles every child before its parent, without recursion.
    std::vector<const aiNode *> order;
    std::vector<const aiNode *> pending;
    std::map<const aiNode *, bool> holds;
    if (root)
        pending.push_back(root);
    while (!pending.empty()) {
        const aiNode *node = pending.back();
        pending.pop_back();
        // emplace() refuses a node that is already in the map, so a node reached twice is handled
        // once and a loop in the tree cannot keep this running.
        if (!holds.emplace(node, node->mNumMeshes > 0).second)
            continue;
        order.push_back(node);
        for (unsigned c = 0; c < node->mNumChildren && node->mChildren; ++c)
            if (node->mChildren[c])
                pending.push_back(node->mChildren[c]);
    }
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const aiNode *node = *it;
        // The reference stays valid during the lookups below, because std::map does not move its
        // elements. For root, A and B with a mesh in B, the backward walk settles B, then A from
        // B, then the root from A.
        bool &mine = holds[node];
        for (unsigned c = 0; c < node->mNumChildren && node->mChildren; ++c)
            if (node->mChildren[c] && holds[node->mChildren[c]])
                mine = true;
    }
    return holds;
}

// Falls back to a mid grey when the material is missing or has no diffuse colour, as Get() then
// leaves the preset value alone. Channels are limited to 0 to 1, so 1.5 becomes 1, and one that is
// not finite becomes 0.6. Alpha is fixed at 1.
QVector4D diffuseColor(const aiScene &scene, unsigned materialIndex)
{
    if (materialIndex >= scene.mNumMaterials || !scene.mMaterials || !scene.mMaterials[materialIndex])
        return QVector4D(0.6f, 0.6f, 0.6f, 1.0f);
    aiColor4D color(0.6f, 0.6f, 0.6f, 1.0f);
    scene.mMaterials[materialIndex]->Get(AI_MATKEY_COLOR_DIFFUSE, color);
    const auto channel = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.6f; };
    return QVector4D(channel(color.r), channel(color.g), channel(color.b), 1.0f);
}

// Converts one imported scene. The constructor gathers bone names and the nodes with meshes below
// them, because isJoint needs both before the walk begins. The scene is held by reference and must
// outlive the builder. build() moves the result out, so a builder serves for one call.
class SceneBuilder {
public:
    explicit SceneBuilder(const aiScene &scene) : m_scene(scene), m_holdsMesh(meshHolders(scene.mRootNode))
    {
        for (unsigned m = 0; m < scene.mNumMeshes; ++m) {
            const aiMesh *mesh = scene.mMeshes ? scene.mMeshes[m] : nullptr;
            if (!mesh || !mesh->mBones)
                continue;
            for (unsigned b = 0; b < mesh->mNumBones; ++b)
                if (mesh->mBones[b])
                    m_boneNames.insert(std::string(mesh->mBones[b]->mName.data, mesh->mBones[b]->mName.length));
        }
    }

    ViewerScene build()
    {
        // Depth first with an explicit stack: a deep file cannot exhaust the call stack.
        struct Visit {
            const aiNode *Node;
            QMatrix4x4 Parent;
            int ParentJoint;
        };
        std::vector<Visit> pending;
        // Each node is converted once, even if the tree refers to it from two places.
        std::set<const aiNode *> seen;
        if (m_scene.mRootNode)
            pending.push_back({m_scene.mRootNode, QMatrix4x4(), -1});
        while (!pending.empty()) {
            // Copied, not referenced: pop_back() destroys the element and the pushes below may
            // move the storage.
            const Visit visit = pending.back();
            pending.pop_back();
            const aiNode &node = *visit.Node;
            if (!seen.insert(&node).second)
                continue;
            // The parent stands on the left, so a point goes through the node's own transform
            // first and then through those above it.
            const QMatrix4x4 world = visit.Parent * toMatrix(node.mTransformation);
            // A node that is no joint hands its parent's joint on to its children. With joint A,
            // null N and joint B in a chain, B therefore gets A as its parent.
            int joint = visit.ParentJoint;
            if (isJoint(node)) {
                Joint j;
                j.Name = nodeName(node);
                j.Position = world.map(QVector3D());
                j.Parent = visit.ParentJoint;
                // Joints refer to each other by index in this list, with -1 for none. A parent is
                // added before its children, so its index is the smaller one.
                joint = static_cast<int>(m_out.Joints.size());
                // A position that is not finite is left out of the extent, but the joint itself
                // stays so that the indices of later joints hold.
                if (finite(j.Position))
                    m_out.Extent.include(j.Position);
                m_out.Joints.push_back(std::move(j));
            }
            for (unsigned i = 0; i < node.mNumMeshes && node.mMeshes; ++i)
                addMesh(node.mMeshes[i], world, node);
            // Pushed last to first, so the first child is taken from the stack first and the
            // file's order is kept. The countdown also works for an unsigned 0, when the body does
            // not run.
            for (unsigned c = node.mNumChildren; c-- > 0;)
                if (node.mChildren && node.mChildren[c])
                    pending.push_back({node.mChildren[c], world, joint});
        }
        if (m_skippedVertices > 0)
            m_out.Warnings << tr("The file holds more than %1 vertices; %2 of them are not shown.")
                                  .arg(kMaxSceneVertices)
                                  .arg(m_skippedVertices);
        if (m_badIndices > 0)
            m_out.Warnings << tr("%1 primitives refer to vertices that do not exist and are not shown.")
                                  .arg(m_badIndices);
        return std::move(m_out);
    }

private:
    bool isJoint(const aiNode &node)
    {
        // These exclusions come first, so a null node or one with a mesh is not a joint even if a
        // bone has its name.
        if (&node == m_scene.mRootNode || node.mNumMeshes > 0 || isNullNode(node))
            return false;
        // A bone's name is enough, even with meshes below the node. Without it, a node counts only
        // if nothing beneath it has a mesh: a group above a mesh is no joint, an empty end node is
        // one.
        if (m_boneNames.count(std::string(node.mName.data, node.mName.length)))
            return true;
        const auto it = m_holdsMesh.find(&node);
        return it == m_holdsMesh.end() || !it->second;
    }

    void addMesh(unsigned meshIndex, const QMatrix4x4 &world, const aiNode &node)
    {
        if (meshIndex >= m_scene.mNumMeshes || !m_scene.mMeshes || !m_scene.mMeshes[meshIndex])
            return;
        const aiMesh &mesh = *m_scene.mMeshes[meshIndex];
        if (!mesh.mVertices || mesh.mNumVertices == 0)
            return;
        // A mesh goes in whole or not at all, and a skipped one does not use up the budget. With
        // room for 100 vertices, a mesh of 150 is skipped and a later one of 80 still fits. A mesh
        // used by two nodes counts twice, since each use gets its own transformed copy.
        if (m_vertexTotal + mesh.mNumVertices > kMaxSceneVertices) {
            m_skippedVertices += mesh.mNumVertices;
            return;
        }
        m_vertexTotal += mesh.mNumVertices;

        MeshDraw draw;
        QString name = QString::fromUtf8(mesh.mName.data, static_cast<int>(mesh.mName.length));
        const QString marker = QString::fromLatin1(kBinormalsAsTangentsMarker);
        const bool tangentsAreBinormals = name.startsWith(marker);
        // The marker is cut off before the name is used, so it does not show up in the scene. A
        // name that is empty after this is replaced by the node's name.
        if (tangentsAreBinormals)
            name.remove(0, marker.size());
        draw.Name = name.isEmpty() ? nodeName(node) : name;
        draw.DiffuseColor = diffuseColor(m_scene, mesh.mMaterialIndex);

        const unsigned n = mesh.mNumVertices;
        const QMatrix3x3 normalMatrix = world.normalMatrix();
        draw.Positions.reserve(n);
        for (unsigned v = 0; v < n; ++v) {
            // Vertices are stored with the node's transform applied, so meshes need none of their
            // own later.
            const QVector3D p = world.map(toVector(mesh.mVertices[v]));
            if (finite(p))
                m_out.Extent.include(p);
            // Kept even when not finite, because the faces address vertices by position in this
            // list; dropping one would shift the rest.
            draw.Positions.push_back(p);
        }
        // Leaves the target empty when the mesh lacks the array and fills it with one entry per
        // vertex otherwise, so a list is either empty or as long as Positions.
        const auto directions = [&](const aiVector3D *source, std::vector<QVector3D> &target) {
            if (!source)
                return;
            target.reserve(n);
            for (unsigned v = 0; v < n; ++v)
                target.push_back(directionThrough(normalMatrix, source[v]));
        };
        directions(mesh.mNormals, draw.Normals);
        if (tangentsAreBinormals) {
            // Here the tangent array holds the file's binormals. Tangents stays empty, and
            // assimp's bitangents are not used, as they are not what the file stored.
            directions(mesh.mTangents, draw.Binormals);
        } else {
            directions(mesh.mTangents, draw.Tangents);
            directions(mesh.mBitangents, draw.Binormals);
        }
        // Takes the first colour set. Channels are limited to 0 to 1, and one that is not finite
        // becomes 0.
        if (const aiColor4D *colors = mesh.mColors[0]) {
            draw.Colors.reserve(n);
            for (unsigned v = 0; v < n; ++v) {
                const auto channel = [](float c) { return std::isfinite(c) ? std::clamp(c, 0.0f, 1.0f) : 0.0f; };
                draw.Colors.emplace_back(channel(colors[v].r), channel(colors[v].g), channel(colors[v].b),
                                         channel(colors[v].a));
            }
        }

        for (unsigned f = 0; f < mesh.mNumFaces && mesh.mFaces; ++f) {
            const aiFace &face = mesh.mFaces[f];
            if (!face.mIndices || face.mNumIndices == 0)
                continue;
            bool valid = true;
            // Indices come from the file and are used to address the vertex lists, so each is
            // compared with the vertex count. One bad index drops the whole primitive, which is
            // counted for the warning in build().
            for (unsigned k = 0; k < face.mNumIndices; ++k)
                valid = valid && face.mIndices[k] < n;
            if (!valid) {
                ++m_badIndices;
                continue;
            }
            switch (face.mNumIndices) {
            case 1:
                // One-vertex faces include those the text patch adds for point clouds.
                draw.Points.push_back(face.mIndices[0]);
                break;
            case 2:
                draw.Lines.insert(draw.Lines.end(), face.mIndices, face.mIndices + 2);
                break;
            default:
                // Triangulated on import; a longer face left over is drawn as a fan.
                for (unsigned k = 1; k + 1 < face.mNumIndices; ++k) {
                    // The triangles share the first corner: corners 0 1 2 3 give 0 1 2 and 0 2 3.
                    // A triangle passes through the loop once and is stored unchanged.
                    draw.Triangles.push_back(face.mIndices[0]);
                    draw.Triangles.push_back(face.mIndices[k]);
                    draw.Triangles.push_back(face.mIndices[k + 1]);
                }
                break;
            }
        }
        m_out.Meshes.push_back(std::move(draw));
    }

    const aiScene &m_scene;
    std::map<const aiNode *, bool> m_holdsMesh;
    std::set<std::string> m_boneNames;
    ViewerScene m_out;
    std::size_t m_vertexTotal = 0;
    std::size_t m_skippedVertices = 0;
    std::size_t m_badIndices = 0;
};

// The extension assimp picks its reader by, when the name has a usable one.
std::string formatHint(const QString &path)
{
    // "Preview.FBX" gives "fbx". A suffix with other characters, or one longer than 15, gives an
    // empty hint, which leaves assimp to judge by the data.
    const QString suffix = QFileInfo(path).suffix().toLower();
    static const QRegularExpression plain(QStringLiteral("^[a-z0-9]{1,15}$"));
    return plain.match(suffix).hasMatch() ? suffix.toStdString() : std::string();
}

QString cannotRead(const QString &path, const QString &reason)
{
    return tr("Cannot read %1: %2").arg(QDir::toNativeSeparators(path), reason);
}

}  // namespace

// Returns either a scene or an error text that names the path. The checks run from cheap to
// costly, and each has its own message.
SceneLoad loadViewerScene(const QString &path)
{
    SceneLoad result;
    const QFileInfo info(path);
    if (path.isEmpty()) {
        result.Error = cannotRead(path, tr("no file name"));
        return result;
    }
    if (!info.exists()) {
        result.Error = cannotRead(path, tr("No such file or directory"));
        return result;
    }
    if (info.isDir()) {
        result.Error = cannotRead(path, tr("it is a folder"));
        return result;
    }
    if (!info.isFile()) {
        // A device or a pipe could block or never end.
        result.Error = cannotRead(path, tr("not a regular file"));
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.Error = cannotRead(path, file.errorString());
        return result;
    }
    const qint64 size = file.size();
    if (size <= 0) {
        result.Error = cannotRead(path, tr("the file is empty"));
        return result;
    }
    // Mapping spares a copy of the file. The bytes stay valid while the QFile lives, so it has to
    // remain in scope until the import is over.
    const uchar *mapped = file.map(0, size);
    QByteArray copy;
    if (!mapped) {
        // Reading is the fallback for files that cannot be mapped, and the limit keeps the size
        // within an int.
        if (size > qint64(std::numeric_limits<int>::max()) - 1) {
            result.Error = cannotRead(path, tr("the file is too large"));
            return result;
        }
        copy = file.readAll();
        // A short read counts as a failure, since the size taken earlier is passed on together
        // with the data.
        if (copy.size() != size) {
            result.Error = cannotRead(path, file.errorString());
            return result;
        }
    }
    const char *data = mapped ? reinterpret_cast<const char *>(mapped) : copy.constData();

    // Runs before assimp sees any byte, so text with a damaged array count stops here.
    const FbxTextPatch patch = patchFbxTextForAssimp(data, size);
    if (!patch.Error.isEmpty()) {
        result.Error = cannotRead(path, patch.Error);
        return result;
    }
    // Points either into the patched text or into the original bytes. Both outlive the import, and
    // the size has to be chosen by the same test.
    const char *input = patch.changed() ? patch.Text.constData() : data;
    const qint64 inputSize = patch.changed() ? patch.Text.size() : size;

    // Owns the imported scene and frees it on return, which is why the builder copies everything
    // it keeps.
    Assimp::Importer importer;
    // With pivots preserved, assimp splits a node into a chain of helper nodes, which the joint
    // test could take for joints. Switched off, each node has a single combined transform.
    importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, false);
    importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_READ_ANIMATIONS, false);
    importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_READ_CAMERAS, false);
    importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_READ_LIGHTS, false);
    importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_READ_TEXTURES, false);
    const std::string hint = formatHint(path);
    // Splits longer polygons into triangles and merges equal vertices; points and lines pass
    // through and are sorted out in addMesh.
    const aiScene *scene = importer.ReadFileFromMemory(input, static_cast<std::size_t>(inputSize),
                                                       aiProcess_Triangulate | aiProcess_JoinIdenticalVertices,
                                                       hint.c_str());
    if (!scene) {
        QString reason = QString::fromUtf8(importer.GetErrorString()).trimmed();
        // Read from memory, assimp names the data after a made-up file.
        const QString madeUp = QStringLiteral("$$$___magic___$$$.") + QString::fromStdString(hint);
        // Puts the real file name into the message in place of the made-up one, which would mean
        // nothing to the user.
        reason.replace(madeUp, info.fileName());
        if (reason.isEmpty())
            reason = tr("not a scene file the viewer can read");
        result.Error = cannotRead(path, reason);
        return result;
    }
    result.Scene = SceneBuilder(*scene).build();
    // A readable file without meshes or joints is no error: the viewer still opens, with a
    // warning.
    if (result.Scene->Meshes.empty() && result.Scene->Joints.empty())
        result.Scene->Warnings << tr("%1 holds nothing to show.").arg(QDir::toNativeSeparators(path));
    return result;
}

}  // namespace viewer

// Shared by the viewer tests: FBX scenes written with the project's FBX
// builder, the sample exported by quarrion-cli, pixel counting on
// screenshots, and an X server (Xvfb) that reports a free display itself.
#pragma once

#include "fbx/ascii_fbx_builder.h"
#include "render/scene_renderer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QVector3D>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace viewertest {

using namespace CompactFbxBuilder;

// ---- fixtures -----------------------------------------------------------------------

struct FixtureMesh {
    std::string Name = "Mesh";
    SceneGeometry Geometry;
    Vector3 Translation{0, 0, 0};
    Vector3 Rotation{0, 0, 0};
    Vector3 Scaling{1, 1, 1};
    Vector3 Color{0.6, 0.6, 0.6};
};

struct FixtureBone {
    std::string Name;
    // Position of the parent in the same bone list, since writeFbx gives each bone its list
    // position as Index; -1 marks a bone without a parent.
    int Parent = -1;
    Vector3 Translation{0, 0, 0};  // relative to the parent, as the file holds it
};

// Writes the scene as the window's export does: bones, meshes with one
// material each, then the materials.
inline bool writeFbx(const QString &path, const std::vector<FixtureMesh> &meshes, const std::vector<FixtureBone> &bones = {})
{
    // The bone list decides the third argument, so a scene without bones is built with that option
    // off.
    CAsciiFbxBuilder builder(path, 4, 1, !bones.empty(), false, false);
    if (!builder.BeginDocument())
        return false;
    for (std::size_t i = 0; i < bones.size(); ++i) {
        SceneNode node;
        node.Name = bones[i].Name;
        node.TypeName = "LimbNode";
        node.Index = static_cast<int>(i);
        node.ParentIndex = bones[i].Parent;
        node.Translation = bones[i].Translation;
        builder.AddBone(node);
    }
    // Gathered during the mesh loop and written after it, so the file holds all meshes before the
    // first material.
    std::vector<SceneMaterial> materials;
    for (std::size_t i = 0; i < meshes.size(); ++i) {
        SceneNode node;
        node.Name = meshes[i].Name;
        // Counting starts at 0 again, so the first mesh and the first bone carry the same Index.
        node.Index = static_cast<int>(i);
        node.Translation = meshes[i].Translation;
        node.Rotation = meshes[i].Rotation;
        node.Scaling = meshes[i].Scaling;
        // A copy, because the index and material fields set below must not alter the caller's
        // fixture.
        SceneGeometry geometry = meshes[i].Geometry;
        geometry.Index = static_cast<int>(i);
        // With AllSame the single entry 0 covers the whole mesh and picks the first material
        // linked to it, which is the one linked below.
        geometry.MaterialMapping = "AllSame";
        geometry.MaterialIndices = {0};
        builder.AddMesh(node, geometry);
        SceneMaterial material;
        material.Index = static_cast<int>(i);
        material.Name = meshes[i].Name + "Material";
        material.DiffuseColor = meshes[i].Color;
        builder.LinkMaterial(material, node);
        materials.push_back(material);
    }
    for (const SceneMaterial &material : materials)
        builder.AddMaterial(material);
    // True only when both BeginDocument and EndDocument succeed; the results of the calls in
    // between are not looked at.
    return builder.EndDocument();
}

// A 2 x 2 square in the XY plane around the origin, facing +Z.
inline SceneGeometry quad()
{
    SceneGeometry g;
    g.Vertices = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
    // FBX marks the last corner of a polygon by storing its bitwise complement: -4 is ~3, so
    // vertex 3 closes the four-cornered face. A plain 3 would leave the polygon open.
    g.PolygonVertexIndex = {0, 1, 2, -4};
    // One normal for each of the four corners, matching their counter-clockwise order as seen from
    // +Z.
    g.Normals = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    return g;
}

// Vertices only, as the point-cloud preview writes them.
inline SceneGeometry pointCloud()
{
    SceneGeometry g;
    // Five points; PolygonVertexIndex stays empty, so there is no face to draw.
    g.Vertices = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1};
    return g;
}

// An empty result means either an empty file or one that could not be opened.
inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline bool fuzzyEqual(const QVector3D &a, const QVector3D &b, float tolerance = 1e-4f)
{
    // Compares the length of the difference, not each axis: 1e-4 off on all three axes is about
    // 1.7e-4 and fails the default tolerance.
    return (a - b).length() <= tolerance;
}

inline QString describe(const QVector3D &v) { return QStringLiteral("(%1, %2, %3)").arg(v.x()).arg(v.y()).arg(v.z()); }

// The bundled sample exported by quarrion-cli to `out` (its texture layout
// when `layout`); the error output when it fails, else empty.
inline QString exportSample(const QString &out, bool layout)
{
    QStringList args{QStringLiteral("export")};
    if (layout)
        args << QStringLiteral("--uv-layout");
    // Both macros must expand to quoted string literals, as they are joined to literals at compile
    // time.
    args << QStringLiteral(QUARRION_SAMPLE_DIR "/demo.plc") << out;
    QProcess cli;
    cli.start(QStringLiteral(QUARRION_CLI), args);
    // Also false when the program could not be started, so that case returns this message too.
    if (!cli.waitForFinished(60000))
        return QStringLiteral("quarrion-cli does not finish");
    // The exit code means something only after a normal exit, so the status is tested first.
    if (cli.exitStatus() != QProcess::NormalExit || cli.exitCode() != 0)
        return QStringLiteral("quarrion-cli failed: ") + QString::fromLocal8Bit(cli.readAllStandardError());
    return QString();
}

// ---- pixels ---------------------------------------------------------------------------

inline QRgb rgbOf(const float color[4])
{
    // Maps 0..1 to 0..255 with rounding, so 0.5 becomes 128; the fourth component is ignored.
    return qRgb(qRound(color[0] * 255.0f), qRound(color[1] * 255.0f), qRound(color[2] * 255.0f));
}

inline bool near(QRgb a, QRgb b)
{
    // One step per channel is allowed for, since a renderer may round a colour differently from
    // rgbOf; alpha is not compared.
    return std::abs(qRed(a) - qRed(b)) <= 1 && std::abs(qGreen(a) - qGreen(b)) <= 1 && std::abs(qBlue(a) - qBlue(b)) <= 1;
}

inline int countPixels(const QImage &image, const QRect &area, const std::function<bool(QRgb)> &test)
{
    int count = 0;
    // Keeps pixel() inside the image. An area wholly outside gives an empty rectangle, whose
    // bottom lies above its top, so the loops do not run and the count is 0.
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            if (test(image.pixel(x, y)))
                ++count;
    return count;
}

inline const QRgb kBackground = rgbOf(viewer::colors::kBackground);
inline const QRgb kBone = rgbOf(viewer::colors::kBone);

inline bool isBackground(QRgb c) { return near(c, kBackground); }
// Neither background nor skeleton: a mesh's face, point or line.
inline bool isMesh(QRgb c) { return !near(c, kBackground) && !near(c, kBone); }

inline std::vector<QRect> corners(const QImage &image)
{
    // Integer tenths: 1280 x 1024 gives corners of 128 x 102. Below 10 pixels a side becomes 0 and
    // its corners hold no pixels.
    const int w = image.width() / 10, h = image.height() / 10;
    return {QRect(0, 0, w, h), QRect(image.width() - w, 0, w, h), QRect(0, image.height() - h, w, h),
            QRect(image.width() - w, image.height() - h, w, h)};
}
// ---- processes -----------------------------------------------------------------------

struct Run {
    int exitCode = -1;  // -2: crashed, -1: did not finish
    QString err;
};

// An Xvfb server for the viewer processes, started on first use.
class XServer {
public:
    ~XServer() { stop(); }

    // Both outcomes are remembered: a known display returns at once, and a failure is not retried,
    // which spares later tests the long waits below.
    bool ensure()
    {
        if (!m_display.isEmpty())
            return true;
        if (!m_error.isEmpty())
            return false;
        const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (program.isEmpty()) {
            m_error = QStringLiteral("Xvfb is not installed (scripts/bootstrap installs the xvfb package)");
            return false;
        }
        // -displayfd 1 makes the server choose a free display and write its number to standard
        // output, which QProcess captures. -noreset keeps it from resetting when the last client
        // leaves, so viewer processes can follow one another.
        m_process.start(program, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                  QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                                  QStringLiteral("tcp"), QStringLiteral("-noreset")});
        if (!m_process.waitForStarted(10000)) {
            m_error = QStringLiteral("Xvfb does not start: ") + m_process.errorString();
            return false;
        }
        QByteArray reply;
        QElapsedTimer timer;
        timer.start();
        // The number may arrive in pieces; only the newline shows it is complete, so "9" is not
        // taken for display 9 when "99" is on its way.
        while (!reply.contains('\n')) {
            // One budget of 20 s for all reads: after 15 s the next wait gets 5 s. The test for
            // left <= 0 matters, as a wait of -1 would never time out.
            const qint64 left = 20000 - timer.elapsed();
            if (left <= 0 || !m_process.waitForReadyRead(int(left))) {
                m_error = QStringLiteral("Xvfb reports no display: ") +
                          QString::fromLocal8Bit(m_process.readAllStandardError());
                stop();
                return false;
            }
            reply += m_process.readAllStandardOutput();
        }
        // The reply "99\n" becomes ":99", the form DISPLAY takes.
        m_display = QStringLiteral(":") + QString::fromLatin1(reply.trimmed());
        return true;
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        // Asks first, so the server can shut down in order, and kills it only after 5 s without an
        // exit.
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    QString display() const { return m_display; }
    QString error() const { return m_error; }

private:
    QProcess m_process;
    QString m_display;
    QString m_error;
};

}  // namespace viewertest

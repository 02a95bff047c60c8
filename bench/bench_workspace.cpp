// Workspace benchmark: from a field edit to the new preview frame (decode +
// preview model + upload + draw + read-back; the 150 ms debounce excluded) at 100,000
// and 1,000,000 vertices, opening a 4 GiB sparse source in the hex view, and
// a click on a listing line with a 1,000,000-vertex mesh shown.
// The frame is drawn into an offscreen frame buffer; without an OpenGL
// context (no display) the upload and draw are reported as not measured.
//
//   xvfb-run -a bench_workspace      (or QT_QPA_PLATFORM=offscreen bench_workspace)
#include "document/layout_document.h"
#include "render/scene_renderer.h"
#include "scene/live_decode.h"
#include "workspace/hex_view.h"
#include "workspace/preview_model.h"
#include "workspace/workspace.h"
#include "workspace/workspace_docks.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QFile>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QTemporaryDir>
#include <QMainWindow>
#include <QtTest/QTest>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// A side x side grid of float positions, then its triangles as INT32.
ParameterList gridList(const QString &path, int side)
{
    QFile file(path);
    // A failure here ends the process through qFatal, so callers get a list whose source file
    // could be opened.
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    std::vector<float> positions;
    positions.reserve(std::size_t(side) * side * 3);
    // Row by row, so vertex (x, y) has index y * side + x, as the index loop below expects.
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            positions.push_back(float(x));
            positions.push_back(float(y));
            positions.push_back(std::sin(float(x + y) * 0.05f));
        }
    file.write(reinterpret_cast<const char *>(positions.data()), qint64(positions.size() * sizeof(float)));
    // The indices start where the positions end: at byte 1,205,868 for a side of 317 (100,489
    // vertices of 12 bytes) and at 12,000,000 for a side of 1000.
    const qint64 indexAddress = file.pos();
    std::vector<std::int32_t> indices;
    indices.reserve(std::size_t(side - 1) * (side - 1) * 6);
    for (int y = 0; y + 1 < side; ++y)
        for (int x = 0; x + 1 < side; ++x) {
            // The corners of one cell. With a side of 317 the first cell is a = 0, b = 1, c = 317,
            // d = 318 and gives the triangles (0, 1, 317) and (317, 1, 318).
            const int a = y * side + x, b = a + 1, c = a + side, d = c + 1;
            indices.insert(indices.end(), {a, b, c, c, b, d});
        }
    file.write(reinterpret_cast<const char *>(indices.data()), qint64(indices.size() * sizeof(std::int32_t)));
    // Closed here so that buffered bytes reach the file before a decode opens it by its path.
    file.close();

    VertexParamSet set;
    set.VertexCount = side * side;
    set.PositionRec = AttributeRecord{0, 12, 1};
    PolygonParamSet polygons;
    polygons.PolygonVertexIndexCount = int(indices.size());
    polygons.Address = int(indexAddress);
    polygons.DataType = IndexType::INT32;
    MeshParamSet mesh;
    mesh.MeshName = QStringLiteral("Grid");
    mesh.VertexParamSets.push_back(set);
    mesh.PolygonParamSets.push_back(polygons);
    // Called with both sets in place and before the mesh is copied into the list, which would
    // otherwise get a mesh without the counts.
    computeDerivedCounts(mesh);
    ParameterList list;
    list.SharedSource = path;
    list.MeshParamSets.push_back(mesh);
    return list;
}

// An offscreen context with an 800 x 600 frame buffer, left current on this thread when it
// succeeds. `ok` turns true only after each step has worked; while it is false, editToFrame times
// the decode and the preview model and skips the drawing.
struct Gl {
    QOpenGLContext context;
    QOffscreenSurface surface;
    std::unique_ptr<QOpenGLFramebufferObject> buffer;
    bool ok = false;
    Gl()
    {
        if (!context.create())
            return;
        // The surface takes the format the context really got, because makeCurrent needs the two
        // to be compatible.
        surface.setFormat(context.format());
        surface.create();
        if (!surface.isValid() || !context.makeCurrent(&surface))
            return;
        QOpenGLFramebufferObjectFormat format;
        // A frame buffer object has no depth buffer unless one is asked for, and without it hidden
        // triangles could be drawn over nearer ones.
        format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
        buffer = std::make_unique<QOpenGLFramebufferObject>(QSize(800, 600), format);
        ok = buffer->isValid();
    }
    ~Gl()
    {
        // The frame buffer is an OpenGL object and has to be deleted with its context current, so
        // it goes here and not with the other members after the destructor's body.
        if (ok) {
            context.makeCurrent(&surface);
            buffer.reset();
            context.doneCurrent();
        }
    }
};

// Times the whole path from list to frame five times and reports the fastest run. The grid file is
// written once, before the timing, and each run decodes it and builds model and renderer anew.
void editToFrame(Gl &gl, const QString &folder, int side)
{
    const ParameterList list = gridList(folder + QStringLiteral("/grid%1.bin").arg(side), side);
    const int runs = 5;
    // In milliseconds: decode, preview model and drawing of the fastest run, then the lowest
    // total. The drawing stays -1 when there is no context.
    double best[4] = {1e9, 1e9, 1e9, 1e9};
    double readBack = -1;  // of the best run: the frame read back into an image
    double upload = -1;  // of the best run: programs built and lists uploaded, the rest is the draw
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        const LiveDecodeResult result = decodeLive(list, LiveDecodeOptions());
        const double decode = t.nsecsElapsed() / 1e6;
        // A list that fails its check would give a short and meaningless time, so the benchmark
        // stops.
        if (!result.FullCheckPassed)
            qFatal("check failed: %s", qPrintable(result.Message));
        t.restart();
        const auto model = buildPreviewModel(result.Mesh, true, QString(), PreviewToggles(), {}, {});
        const double build = t.nsecsElapsed() / 1e6;
        double draw = -1;
        double uploaded = -1;
        double drawn = -1;
        if (gl.ok) {
            // The timer runs on through the whole block, so `uploaded`, `drawn` and `draw` are
            // times since this point and the parts are their differences. Readings of 20, 50 and
            // 65 ms mean 20 for the upload, 30 for the draw and 15 for the read-back.
            t.restart();
            gl.buffer->bind();
            viewer::SceneRenderer renderer(model->Scene, model->View, model->Geometry);
            const bool ready = renderer.initialize();
            // OpenGL may queue commands and return at once. Waiting for them here keeps upload
            // work from being counted as drawing.
            gl.context.functions()->glFinish();
            uploaded = t.nsecsElapsed() / 1e6;
            if (ready) {
                const viewer::OrbitCamera camera = viewer::initialCamera(model->Scene, model->View, QSize(800, 600));
                renderer.render(camera, QSize(800, 600), false);
                // Waits for the draw to finish; otherwise toImage would do the waiting and the
                // read-back would look slower than it is.
                gl.context.functions()->glFinish();
                drawn = t.nsecsElapsed() / 1e6;
                // The preview shows the frame as an image: read back with it.
                const QImage shown = gl.buffer->toImage();
                if (shown.isNull())
                    qFatal("the frame was not read back");
            }
            draw = t.nsecsElapsed() / 1e6;
            // The timer has already been read, so the clean-up is not counted. It happens while
            // the context is still current.
            renderer.release();
            gl.buffer->release();
        }
        // Without a context `draw` is -1, which must count as 0 and not shorten the total.
        const double total = decode + build + std::max(draw, 0.0);
        // The parts are replaced together, so they come from one run and add up to the printed
        // total. The starting values sum to 3e9, which lets the first run in.
        if (total < best[0] + best[1] + std::max(best[2], 0.0)) {
            best[0] = decode;
            best[1] = build;
            best[2] = draw;
            upload = uploaded;
            readBack = draw - drawn;
        }
        best[3] = std::min(best[3], total);
    }
    // The triangle count is two per cell: 2 * 316 * 316 = 199,712 for a side of 317. The draw's
    // own share is what remains after upload and read-back are taken off.
    std::printf("edit to frame, %d vertices, %lld triangles: %.1f ms (decode %.1f, preview model %.1f, upload + "
                "draw and read back %s)\n",
                side * side, static_cast<long long>(2LL * (side - 1) * (side - 1)), best[3], best[0], best[1],
                best[2] < 0 ? "not measured: no OpenGL context"
                            : qPrintable(QStringLiteral("%1 = %2 + %3 + %4")
                                             .arg(best[2], 0, 'f', 1)
                                             .arg(upload, 0, 'f', 1)
                                             .arg(best[2] - upload - readBack, 0, 'f', 1)
                                             .arg(readBack, 0, 'f', 1)));
}

// Times the hex view on a file larger than 32-bit offsets can address. The file gets its length
// from resize, without 4 GiB of data being written.
void openSparse(const QString &folder)
{
    const QString path = folder + QStringLiteral("/sparse.bin");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(qint64(4) << 30))
            qFatal("cannot make a sparse file");
    }
    CHexView view;
    view.resize(700, 500);
    QElapsedTimer t;
    t.start();
    view.setFile(path);
    // The view is not shown on screen; grab makes it paint at once into a pixmap, so the painting
    // falls within the measured time.
    view.grab();
    const double open = t.nsecsElapsed() / 1e6;
    t.restart();
    // The last byte is at offset 4,294,967,295, one below the file's length.
    view.goTo((qint64(4) << 30) - 1);
    view.grab();
    const double end = t.nsecsElapsed() / 1e6;
    std::printf("hex view, 4 GiB sparse source: open and draw %.2f ms, jump to the last byte and draw %.2f ms\n", open,
                end);
}

// A click on a listing line with a 1,000,000-vertex mesh shown: the hex view
// moves to the line's bytes and the vertex is marked over the frame, drawn.
// The document and the workspace alone, as the window wires them.
void listingClick(const QString &folder)
{
    const int side = 1000;
    const ParameterList list = gridList(folder + QStringLiteral("/click.bin"), side);
    QMainWindow window;
    LayoutDocument document;
    // Declared after the document and the window it is given, so it is destroyed before them.
    CWorkspace workspace(document, &window);
    window.setCentralWidget(workspace.previewDock()->widget());
    window.addDockWidget(Qt::BottomDockWidgetArea, workspace.hexDock());
    window.resize(1000, 800);
    window.show();
    // A window that is not exposed gets no paint events, and the clicks would then be timed
    // without their drawing.
    if (!QTest::qWaitForWindowExposed(&window))
        qFatal("the window was not shown");
    document.setSharedSource(list.SharedSource);
    // The draft is taken as a copy, changed and handed back whole through setDraft, so the
    // document sees the new fields in one step.
    MeshDraft draft = document.draft();
    draft.fields.vertexCount = side * side;
    // The file holds positions and indices only, so the other attributes are turned off; there are
    // no bytes in it for them.
    draft.fields.normal.checked = draft.fields.texcoord.checked = draft.fields.color.checked = false;
    draft.fields.skinning = false;
    draft.fields.vertexIndexCount = list.MeshParamSets.front().PolygonParamSets.front().PolygonVertexIndexCount;
    draft.fields.vertexIndexAddress = list.MeshParamSets.front().PolygonParamSets.front().Address;
    draft.fields.indexType = QStringLiteral("INT32");
    document.setDraft(draft);
    workspace.decodeNow();
    // Lets events through while the decode is pending, waiting at most 50 ms at a time before it
    // asks again.
    while (workspace.decodePending())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    QCoreApplication::processEvents();
    const PreviewModel *shown = workspace.previewDock()->view()->model();
    // Stops when there is nothing to draw, since clicks over an empty preview would look far too
    // cheap.
    if (!shown || shown->DrawnTriangles == 0)
        qFatal("no mesh shown: %s", shown ? qPrintable(shown->Message) : "no model");
    // The listing a positions print writes for that mesh, taken once as it
    // is shown.
    QString listing;
    listing.reserve(side * side * 48);
    // Line v belongs to vertex v, so the click loop can use one number for both. The line starts
    // with the vertex's byte address in hex: vertex 1 has 0000000C, and the last one, 999,999, has
    // 00B71AF4.
    for (int v = 0; v < side * side; ++v)
        listing += QStringLiteral("%1  %2:  1.000000  2.000000  3.000000\n")
                       .arg(qint64(v) * 12, 8, 16, QLatin1Char('0'))
                       .arg(v, 7)
                       .toUpper();
    QElapsedTimer taken;
    taken.start();
    workspace.setListing(listing);
    const double takeMs = taken.nsecsElapsed() / 1e6;
    // Both counters are read before the first click, so that frames and decodes from the set-up
    // are left out of the printed differences.
    const int framesBefore = workspace.previewDock()->view()->framesDrawn();
    const quint64 decodes = workspace.decodesStarted();
    const int clicks = 200;
    QElapsedTimer t;
    t.start();
    qint64 lookUpNs = 0;
    qint64 hexPaintNs = 0;
    for (int i = 0; i < clicks; ++i) {
        // Steps of 4999 vertices move the hex view by 59,988 bytes per click, so that each click
        // shows other bytes. Vertices run from 0 to 994,801, and the remainder would matter only
        // with more clicks.
        const int vertex = (i * 4999) % (side * side);
        QElapsedTimer one;
        one.start();
        workspace.showListingLine(vertex);
        lookUpNs += one.nsecsElapsed();
        one.restart();
        // repaint draws at once, where update would leave it to the event loop; that lets the hex
        // view's paint be timed apart from the preview's frame.
        workspace.hexDock()->view()->repaint();
        hexPaintNs += one.nsecsElapsed();
        // What the event loop does after the click: both views paint.
        QCoreApplication::processEvents();
    }
    // The average covers look-up, hex paint and event processing together. Taking off the first
    // two leaves the share the report gives to the preview's frame.
    const double perClick = t.nsecsElapsed() / 1e6 / clicks;
    // The last click is i = 199, so vertex 994,801 must be highlighted; anything else means that
    // the clicks did not reach the document.
    if (document.highlightedVertex() != ((clicks - 1) * 4999) % (side * side))
        qFatal("the last click highlighted vertex %d", document.highlightedVertex());
    std::printf("listing click, %d vertices shown: %.2f ms per click (hex view and preview redrawn, %d frames; "
                "%llu decodes started by the clicks); of which the look-up, hex jump and marker %.3f ms, the hex "
                "view's paint %.2f ms, the preview's frame the rest; taking the %lld-line listing once: %.1f ms "
                "(%.0f ns per line)\n",
                side * side, perClick, workspace.previewDock()->view()->framesDrawn() - framesBefore,
                static_cast<unsigned long long>(workspace.decodesStarted() - decodes), lookUpNs / 1e6 / clicks,
                hexPaintNs / 1e6 / clicks,
                static_cast<long long>(side) * side, takeMs, takeMs * 1e6 / (double(side) * side));
}

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir folder;
    // Built after the application object, which its surface and context need, and so destroyed
    // before it. Both editToFrame calls share this one context.
    Gl gl;
    editToFrame(gl, folder.path(), 317);   // 100,489 vertices
    editToFrame(gl, folder.path(), 1000);  // 1,000,000 vertices
    openSparse(folder.path());
    listingClick(folder.path());
    return 0;
}

// The live preview's view: a widget that draws a PreviewModel with the
// shared renderer and keeps its camera across models. The scene is rendered
// on a context of its own into an offscreen frame and shown as an image, so
// the window stays a plain raster window: a repaint of any other widget, or
// of the listing's marker alone, costs no composition of OpenGL frames.
//   left drag: orbit; Shift + left, right or middle drag: pan; wheel: zoom;
//   F: frame the mesh; R: reset the view.
// The counts of drawn and marked elements and the failing check's message
// are painted over the frame.
#pragma once

#include "render/camera_mouse.h"
#include "render/orbit_camera.h"
#include "render/scene_renderer.h"
#include "workspace/preview_model.h"

#include <QImage>
#include <QWidget>
#include <QPoint>

#include <memory>

class QOpenGLContext;
class QOpenGLFramebufferObject;
class QOffscreenSurface;

class CPreviewWidget : public QWidget {
    Q_OBJECT
public:
    explicit CPreviewWidget(QWidget *parent = nullptr);
    ~CPreviewWidget() override;

    // Takes a new model; the camera keeps its place unless `resetView`
    // (the first model, or a switch into or out of the layout view).
    void setModel(std::shared_ptr<const PreviewModel> model, bool resetView);
    const PreviewModel *model() const { return m_model.get(); }
    const viewer::OrbitCamera &camera() const { return m_camera; }
    // The text painted in the corner ("12 vertices, 4 triangles, ...").
    QString statusText() const;
    // The panel mesh's vertex drawn as a marker over the frame (-1: none).
    // Nothing is decoded or uploaded again for it.
    void setHighlight(int vertex);
    int highlight() const { return m_highlight; }
    // Frames drawn since construction (the benchmark waits for one), and how
    // many of them drew the scene again (not only the overlay).
    int framesDrawn() const { return m_frames; }
    int scenesDrawn() const { return m_scenes; }

signals:
    void frameDrawn();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void releaseGl();
    // The context and its surface, made once; false when there is no OpenGL.
    bool ensureGl();
    // Renders the scene into m_image when the model, the camera or the size changed.
    void renderScene();
    // Where the marker of the highlighted vertex is drawn (empty: nowhere).
    QRect markerRect(int vertex) const;
    // The scene changed: drawn again at the next paint.
    void sceneChanged();

    std::shared_ptr<const PreviewModel> m_model;
    // The model m_renderer draws: the renderer reads its scene and lists in
    // place, so it stays alive until the renderer is gone, even when a newer
    // model has arrived.
    std::shared_ptr<const PreviewModel> m_drawn;
    std::unique_ptr<viewer::SceneRenderer> m_renderer;
    std::unique_ptr<QOpenGLContext> m_context;
    std::unique_ptr<QOffscreenSurface> m_surface;
    std::unique_ptr<QOpenGLFramebufferObject> m_frame;
    // The last drawn scene, without the overlay; drawn again only when the
    // model, the camera or the size changed.
    QImage m_image;
    bool m_sceneDirty = true;
    bool m_uploadPending = false;
    bool m_glTried = false;
    viewer::OrbitCamera m_camera;
    viewer::CameraMouse m_mouse;
    QString m_glError;
    int m_frames = 0;
    int m_scenes = 0;
    int m_highlight = -1;
};

// The live preview's view: a QOpenGLWidget that draws a PreviewModel with
// the shared renderer and keeps its camera across models.
//   left drag: orbit; Shift + left, right or middle drag: pan; wheel: zoom;
//   F: frame the mesh; R: reset the view.
// The counts of drawn and marked elements and the failing check's message
// are painted over the frame.
#pragma once

#include "render/camera_mouse.h"
#include "render/orbit_camera.h"
#include "render/scene_renderer.h"
#include "workspace/preview_model.h"

#include <QOpenGLWidget>
#include <QPoint>

#include <memory>

class QOpenGLFramebufferObject;

class CPreviewWidget : public QOpenGLWidget {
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
    // Frames drawn since construction (the benchmark waits for one).
    int framesDrawn() const { return m_frames; }

signals:
    void frameDrawn();

protected:
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void releaseGl();

    std::shared_ptr<const PreviewModel> m_model;
    // The model m_renderer draws: the renderer reads its scene and lists in
    // place, so it stays alive until the renderer is gone, even when a newer
    // model has arrived.
    std::shared_ptr<const PreviewModel> m_drawn;
    std::unique_ptr<viewer::SceneRenderer> m_renderer;
    // The last drawn scene, without the overlay; drawn again only when the
    // model, the camera or the size changed.
    std::unique_ptr<QOpenGLFramebufferObject> m_frame;
    bool m_sceneDirty = true;
    bool m_uploadPending = false;
    bool m_glReady = false;
    viewer::OrbitCamera m_camera;
    viewer::CameraMouse m_mouse;
    QString m_glError;
    int m_frames = 0;
    int m_highlight = -1;
};

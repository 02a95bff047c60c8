// The viewer window: one QOpenGLWidget that draws the scene and moves the
// camera with the mouse and the keys.
//   left drag: orbit (in the -gf front view: pan); Shift + left, right or
//   middle drag: pan; wheel, + and -: zoom; F: frame everything; R: reset
//   the view; W: wireframe on or off; Esc: close.
#pragma once

#include "render/camera_mouse.h"
#include "render/orbit_camera.h"
#include "render/scene_renderer.h"
#include "viewer/viewer_options.h"
#include "viewer/viewer_scene.h"

#include <QImage>
#include <QOpenGLWidget>
#include <QPoint>

#include <memory>

namespace viewer {

class ViewerWidget : public QOpenGLWidget {
    Q_OBJECT
public:
    // `scene` must outlive the widget.
    ViewerWidget(const ViewerScene &scene, const ViewOptions &options, QWidget *parent = nullptr);
    ~ViewerWidget() override;

    // Shows another scene (the running viewer's reload), with a fresh view.
    void showScene(ViewerScene scene, const ViewOptions &options);

    const OrbitCamera &camera() const { return m_camera; }
    bool wireframe() const { return m_wireframe; }
    // What the drawing lists could not show, for stderr.
    const QStringList &warnings() const { return m_renderer->warnings(); }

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

    std::unique_ptr<ViewerScene> m_ownedScene;  // a scene shown by showScene
    std::unique_ptr<SceneRenderer> m_renderer;
    OrbitCamera m_camera;
    bool m_wireframe;
    CameraMouse m_mouse;
    bool m_failed = false;
};

struct OffscreenFrame {
    QImage Image;  // null when the frame could not be rendered
    QString Error;
    QStringList Warnings;  // as ViewerWidget::warnings()
};

// One frame of the start view, `size` pixels, rendered into an offscreen
// frame buffer without multisampling (no window is shown). Needs a
// QGuiApplication.
OffscreenFrame renderOffscreen(const ViewerScene &scene, const ViewOptions &options, const QSize &size);

}  // namespace viewer

/*
 * Shows a scene in a QOpenGLWidget and also renders a single frame of it without a window. Both
 * ways draw through SceneRenderer and start from initialCamera and wireframeAtStart. Mouse and key
 * handlers change the camera or the wireframe flag and then ask for a repaint with update();
 * paintGL reads that state when Qt calls it. GL objects belong to a context, so a renderer is
 * initialised, used and released while its context is current.
 */
#include "viewer/viewer_widget.h"

#include "render/gl_support.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLPaintDevice>
#include <QPainter>
#include <QWheelEvent>

#include <cstdio>
#include <cstring>
#include <memory>

namespace viewer {

ViewerWidget::ViewerWidget(const ViewerScene &scene, const ViewOptions &options, QWidget *parent)
    : QOpenGLWidget(parent),
      m_renderer(std::make_unique<SceneRenderer>(scene, options)),
      m_camera(initialCamera(scene, options, QSize(800, 600))),
      m_wireframe(wireframeAtStart(options))
{
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(64, 48);
}

// The GL objects must go here, while the context still exists: the members and then the
// QOpenGLWidget base, which owns the context, are destroyed after this body.
ViewerWidget::~ViewerWidget() { releaseGl(); }

void ViewerWidget::releaseGl()
{
    // Before the widget is first shown there is no context, and so nothing to release.
    if (!context())
        return;
    makeCurrent();
    m_renderer->release();
    doneCurrent();
}

void ViewerWidget::showScene(ViewerScene scene, const ViewOptions &options)
{
    // The order matters: the old renderer frees its GL objects first, then it is replaced, and
    // only then is the scene it may have been built on dropped by the assignment to m_ownedScene.
    releaseGl();
    auto owned = std::make_unique<ViewerScene>(std::move(scene));
    m_renderer = std::make_unique<SceneRenderer>(*owned, options);
    m_ownedScene = std::move(owned);
    m_camera = initialCamera(*m_ownedScene, options, size());
    m_wireframe = wireframeAtStart(options);
    // Qt calls initializeGL once for a context, so a renderer that arrives later has to be
    // initialised by hand. Without a context yet, Qt does it when the widget is first shown.
    if (context()) {
        makeCurrent();
        initializeGL();
        doneCurrent();
    }
    update();
}

void ViewerWidget::initializeGL()
{
    // showScene runs this again on the same context; UniqueConnection keeps the slot from being
    // connected twice.
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &ViewerWidget::releaseGl, Qt::UniqueConnection);
    pinGlDrivers();
    // m_failed stays set, so only the widget's first failure is printed, also across later scenes.
    if (!m_renderer->initialize() && !m_failed) {
        m_failed = true;
        const QByteArray text = (QCoreApplication::applicationName() + QStringLiteral(": ") + m_renderer->error()).toLocal8Bit();
        std::fprintf(stderr, "%s\n", text.constData());
    }
}

void ViewerWidget::resizeGL(int width, int height)
{
    // The camera works in logical pixels, as the mouse does.
    Q_UNUSED(width);
    Q_UNUSED(height);
    m_camera.setViewportSize(size());
}

void ViewerWidget::paintGL()
{
    // The renderer draws in device pixels, while the camera and the labels use logical ones: at a
    // ratio of 2, a 400x300 widget is rendered at 800x600.
    const QSize pixels = size() * devicePixelRatioF();
    m_renderer->render(m_camera, pixels, m_wireframe);
    QPainter painter(this);
    m_renderer->paintLabels(painter, m_camera, size());
}

void ViewerWidget::mousePressEvent(QMouseEvent *event)
{
    m_mouse.press(*event, m_camera);
    event->accept();
}

void ViewerWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (m_mouse.move(*event, m_camera))
        update();
}

void ViewerWidget::mouseReleaseEvent(QMouseEvent *) { m_mouse.release(); }

void ViewerWidget::wheelEvent(QWheelEvent *event)
{
    if (CameraMouse::wheel(*event, m_camera))
        update();
    event->accept();
}

void ViewerWidget::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_F:
        m_camera.frame();
        break;
    case Qt::Key_R:
        m_camera.reset();
        break;
    case Qt::Key_W:
        m_wireframe = !m_wireframe;
        break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        m_camera.zoom(1.0f);
        break;
    case Qt::Key_Minus:
        m_camera.zoom(-1.0f);
        break;
    case Qt::Key_Escape:
        // Returns at once, as a closing window needs no repaint.
        close();
        return;
    default:
        QOpenGLWidget::keyPressEvent(event);
        return;
    }
    update();
}

OffscreenFrame renderOffscreen(const ViewerScene &scene, const ViewOptions &options, const QSize &size)
{
    const auto tr = [](const char *text) { return QCoreApplication::translate("ViewerWidget", text); };
    OffscreenFrame frame;
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setDepthBufferSize(24);
    QOpenGLContext context;
    context.setFormat(format);
    if (!context.create()) {
        frame.Error = tr("Cannot create an OpenGL context.");
        return frame;
    }
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface)) {
        frame.Error = tr("Cannot make the OpenGL context current on an offscreen surface.");
        return frame;
    }
    pinGlDrivers();

    // No multisampling: a screenshot has exact colours, the same on every run.
    QOpenGLFramebufferObjectFormat bufferFormat;
    bufferFormat.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    bufferFormat.setSamples(0);
    auto buffer = std::make_unique<QOpenGLFramebufferObject>(size, bufferFormat);
    if (!buffer->isValid()) {
        frame.Error = tr("Cannot create a %1x%2 OpenGL frame buffer.").arg(size.width()).arg(size.height());
        context.doneCurrent();
        return frame;
    }
    {
        // The inner block destroys the renderer while the context is still current.
        SceneRenderer renderer(scene, options);
        frame.Warnings = renderer.warnings();
        buffer->bind();
        if (!renderer.initialize()) {
            frame.Error = renderer.error();
        } else {
            const OrbitCamera camera = initialCamera(scene, options, size);
            renderer.render(camera, size, wireframeAtStart(options));
            if (options.BoneNames) {
                // The painter ends with this block, so the labels are in the frame buffer before
                // toImage reads it.
                QOpenGLPaintDevice device(size);
                QPainter painter(&device);
                renderer.paintLabels(painter, camera, size);
            }
            frame.Image = buffer->toImage().convertToFormat(QImage::Format_RGB32);
        }
        renderer.release();
        buffer->release();
    }
    // Deleted by hand, since a frame buffer has to be freed before doneCurrent.
    buffer.reset();
    context.doneCurrent();
    return frame;
}

}  // namespace viewer

/*
 * Draws a PreviewModel offscreen with OpenGL and paints the resulting image, with marker and text,
 * into an ordinary widget. Setters and mouse or key input change the model or the camera and mark
 * the scene dirty; the drawing waits for the next paint event, where renderScene refreshes m_image
 * if it is stale. A new model is uploaded at that point too, since the upload needs the context
 * current. The highlight marker is projected on the CPU with the same camera, so moving it
 * repaints two small rectangles over the kept image.
 */
#include "workspace/preview_widget.h"

#include "render/gl_support.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace {

constexpr double kMarkerRadius = 6.0;

}  // namespace

CPreviewWidget::CPreviewWidget(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(160, 120);
    // Every pixel is painted: no background fill before each paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_camera.setViewportSize(QSize(400, 300));
    m_camera.reset();
}

// The OpenGL objects must go while the context can still be made current, before the members are
// destroyed.
CPreviewWidget::~CPreviewWidget() { releaseGl(); }

void CPreviewWidget::releaseGl()
{
    if (!m_context || !m_surface || !m_context->makeCurrent(m_surface.get()))
        return;
    m_frame.reset();
    if (m_renderer)
        m_renderer->release();
    // The renderer reads m_drawn in place, so it goes first.
    m_renderer.reset();
    m_drawn.reset();
    m_context->doneCurrent();
}

bool CPreviewWidget::ensureGl()
{
    if (!m_glTried) {
        // Set before the attempt: a machine without OpenGL fails once, and later calls return
        // false through the null m_context instead of trying at every paint.
        m_glTried = true;
        auto context = std::make_unique<QOpenGLContext>();
        if (!context->create())
            return false;
        auto surface = std::make_unique<QOffscreenSurface>();
        surface->setFormat(context->format());
        surface->create();
        if (!surface->isValid())
            return false;
        m_context = std::move(context);
        m_surface = std::move(surface);
        if (m_context->makeCurrent(m_surface.get()))
            viewer::pinGlDrivers();
    }
    return m_context && m_context->makeCurrent(m_surface.get());
}

void CPreviewWidget::sceneChanged()
{
    m_sceneDirty = true;
    update();
}

void CPreviewWidget::setModel(std::shared_ptr<const PreviewModel> model, bool resetView)
{
    m_model = std::move(model);
    if (m_model) {
        // The camera learns the new model's bounds and projection before a reset, so that the
        // reset works from them.
        m_camera.setBounds(viewer::frameBounds(m_model->Scene, m_model->View));
        m_camera.setOrthographicFront(m_model->View.FrontGrid);
        if (resetView)
            m_camera.reset();
    }
    // Set for a null model as well, which makes renderScene drop the old renderer.
    m_uploadPending = true;
    sceneChanged();
}

// Projects the vertex from model space to widget pixels. The result is empty when there is no
// panel mesh, when the index is past its positions (a highlight may outlive the model it was set
// for), or when the point has no usable place on screen.
QRect CPreviewWidget::markerRect(int vertex) const
{
    if (!m_model || vertex < 0 || m_model->PanelMesh < 0 ||
        std::size_t(m_model->PanelMesh) >= m_model->Scene.Meshes.size())
        return QRect();
    const auto &positions = m_model->Scene.Meshes[std::size_t(m_model->PanelMesh)].Positions;
    if (std::size_t(vertex) >= positions.size())
        return QRect();
    const QVector4D clip = m_camera.viewProjection() * QVector4D(positions[std::size_t(vertex)], 1.0f);
    // Written as a negated comparison so that a NaN is refused along with points behind the
    // camera, before the division.
    if (!(clip.w() > 0.0f))
        return QRect();
    // From -1..1 to pixels, with y flipped because widget rows grow downwards: in a 400 x 300
    // widget, 0.5 on both axes gives x = 0.75 * 400 = 300 and y = 0.25 * 300 = 75.
    const double x = (clip.x() / clip.w() * 0.5 + 0.5) * width();
    const double y = (0.5 - clip.y() / clip.w() * 0.5) * height();
    // Bounds the values so that the int conversions below cannot overflow.
    if (!std::isfinite(x) || !std::isfinite(y) || std::abs(x) > 1e6 || std::abs(y) > 1e6)
        return QRect();
    // The extra 3 pixels cover the pen's width, the antialiasing and the fraction cut off by int:
    // 9 to each side, a 19 x 19 rectangle.
    const int reach = int(kMarkerRadius) + 3;
    return QRect(int(x) - reach, int(y) - reach, 2 * reach + 1, 2 * reach + 1);
}

void CPreviewWidget::setHighlight(int vertex)
{
    if (vertex == m_highlight)
        return;
    // Only the marker's old and new places are painted again, from the
    // frame kept: nothing is rendered.
    const QRect before = markerRect(m_highlight);
    m_highlight = vertex;
    const QRect after = markerRect(m_highlight);
    if (!before.isEmpty())
        update(before);
    if (!after.isEmpty())
        update(after);
}

QString CPreviewWidget::statusText() const
{
    if (!m_model)
        return QString();
    QStringList parts;
    parts << tr("%1 vertices").arg(m_model->DrawnVertices);
    if (!m_model->View.PointCloud)
        parts << tr("%1 triangles").arg(m_model->DrawnTriangles);
    else
        parts << tr("points");
    if (m_model->OutOfRange > 0)
        parts << tr("%1 indices out of range").arg(m_model->OutOfRange);
    if (m_model->Degenerate > 0)
        parts << tr("%1 degenerate triangles").arg(m_model->Degenerate);
    if (!m_model->TextureNote.isEmpty())
        parts << m_model->TextureNote;
    return parts.join(QStringLiteral(", "));
}

void CPreviewWidget::resizeEvent(QResizeEvent *)
{
    // A frame of another size is drawn again at the next paint (renderScene).
    m_camera.setViewportSize(size());
}

void CPreviewWidget::renderScene()
{
    const QSize pixels = size() * devicePixelRatioF();
    if (!m_sceneDirty && m_image.size() == pixels)
        return;
    // Cleared before drawing: if that fails, the background image stands until the next change
    // instead of a new attempt at each paint.
    m_sceneDirty = false;
    ++m_scenes;
    const bool gl = ensureGl();
    if (gl && m_uploadPending) {
        m_uploadPending = false;
        if (m_renderer)
            m_renderer->release();
        m_renderer.reset();
        // Replaced after the old renderer is gone, as that one still read the old model.
        m_drawn = m_model;
        if (m_drawn) {
            m_renderer = std::make_unique<viewer::SceneRenderer>(m_drawn->Scene, m_drawn->View, m_drawn->Geometry);
            if (!m_renderer->initialize()) {
                m_glError = m_renderer->error();
                m_renderer.reset();
            } else {
                m_glError.clear();
            }
        }
    }
    if (gl && m_renderer && !pixels.isEmpty()) {
        if (!m_frame || m_frame->size() != pixels) {
            m_frame.reset();
            QOpenGLFramebufferObjectFormat format;
            format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
            m_frame = std::make_unique<QOpenGLFramebufferObject>(pixels, format);
        }
        if (m_frame->isValid() && m_frame->bind()) {
            // m_model and m_drawn are the same here, because a pending upload was carried out
            // above.
            m_renderer->render(m_camera, pixels, m_model->Wireframe);
            m_image = m_frame->toImage();
            m_frame->release();
            m_image.setDevicePixelRatio(devicePixelRatioF());
            m_context->doneCurrent();
            return;
        }
    }
    if (gl)
        m_context->doneCurrent();
    // Reached without OpenGL, without a model, or when the renderer or the frame failed: a plain
    // background, at least 1 x 1 so that the image is not null.
    m_image = QImage(pixels.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    m_image.fill(QColor::fromRgbF(viewer::colors::kBackground[0], viewer::colors::kBackground[1],
                                  viewer::colors::kBackground[2]));
    m_image.setDevicePixelRatio(devicePixelRatioF());
}

void CPreviewWidget::paintEvent(QPaintEvent *event)
{
    renderScene();
    QPainter painter(this);
    // The source rectangle is in image pixels: at a ratio of 2, a dirty area at (10, 20) of 30 x
    // 40 is read from (20, 40), 60 x 80.
    painter.drawImage(event->rect(), m_image,
                      QRectF(QPointF(event->rect().topLeft()) * devicePixelRatioF(),
                             QSizeF(event->rect().size()) * devicePixelRatioF()));
    const QRect marker = markerRect(m_highlight);
    if (!marker.isEmpty() && marker.intersects(event->rect())) {
        const QPointF at = QRectF(marker).center();
        const QColor mark = QColor::fromRgbF(previewcolors::kHighlight[0], previewcolors::kHighlight[1],
                                             previewcolors::kHighlight[2]);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(mark, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(at, kMarkerRadius, kMarkerRadius);
        painter.drawPoint(at);
        painter.setRenderHint(QPainter::Antialiasing, false);
    }
    const QString status = statusText();
    if (!status.isEmpty()) {
        const bool faulty = m_model && (m_model->OutOfRange > 0 || m_model->Degenerate > 0);
        painter.setPen(faulty ? QColor(255, 120, 90) : QColor(220, 220, 220));
        painter.drawText(rect().adjusted(6, 4, -6, -4), Qt::AlignTop | Qt::AlignLeft, status);
    }
    const QString message = m_model ? m_model->Message : QString();
    // The check's message wins over an OpenGL error, and the hint appears when neither is set.
    const QString overlay = message.isEmpty() ? m_glError : message;
    if (!overlay.isEmpty()) {
        painter.setPen(QColor(255, 200, 120));
        painter.drawText(rect().adjusted(12, 24, -12, -12), Qt::AlignCenter | Qt::TextWordWrap, overlay);
    } else if (m_model && !m_model->Hint.isEmpty()) {
        painter.setPen(QColor(170, 175, 185));
        painter.drawText(rect().adjusted(12, 24, -12, -12), Qt::AlignCenter | Qt::TextWordWrap, m_model->Hint);
    }
    painter.end();
    ++m_frames;
    emit frameDrawn();
}

void CPreviewWidget::mousePressEvent(QMouseEvent *event)
{
    m_mouse.press(*event, m_camera);
    event->accept();
}

void CPreviewWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (m_mouse.move(*event, m_camera))
        sceneChanged();
}

void CPreviewWidget::mouseReleaseEvent(QMouseEvent *) { m_mouse.release(); }

void CPreviewWidget::wheelEvent(QWheelEvent *event)
{
    if (viewer::CameraMouse::wheel(*event, m_camera))
        sceneChanged();
    event->accept();
}

void CPreviewWidget::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_F: m_camera.frame(); break;
    case Qt::Key_R: m_camera.reset(); break;
    // Other keys go to the base class, which lets the parent have them, and leave the scene as it
    // is.
    default: QWidget::keyPressEvent(event); return;
    }
    sceneChanged();
}

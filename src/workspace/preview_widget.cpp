#include "workspace/preview_widget.h"

#include "render/gl_support.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QPainter>
#include <QWheelEvent>

CPreviewWidget::CPreviewWidget(QWidget *parent) : QOpenGLWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(160, 120);
    m_camera.setViewportSize(QSize(400, 300));
    m_camera.reset();
}

CPreviewWidget::~CPreviewWidget() { releaseGl(); }

void CPreviewWidget::releaseGl()
{
    if ((!m_renderer && !m_frame) || !context())
        return;
    makeCurrent();
    m_frame.reset();
    if (m_renderer)
        m_renderer->release();
    m_renderer.reset();
    m_drawn.reset();
    doneCurrent();
}

void CPreviewWidget::setModel(std::shared_ptr<const PreviewModel> model, bool resetView)
{
    m_model = std::move(model);
    if (m_model) {
        m_camera.setBounds(viewer::frameBounds(m_model->Scene, m_model->View));
        m_camera.setOrthographicFront(m_model->View.FrontGrid);
        if (resetView)
            m_camera.reset();
    }
    m_uploadPending = true;
    m_sceneDirty = true;
    update();
}

void CPreviewWidget::setHighlight(int vertex)
{
    if (vertex == m_highlight)
        return;
    m_highlight = vertex;
    update();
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

void CPreviewWidget::initializeGL()
{
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &CPreviewWidget::releaseGl, Qt::UniqueConnection);
    viewer::pinGlDrivers();
    m_glReady = true;
    m_uploadPending = true;
}

void CPreviewWidget::resizeGL(int, int)
{
    m_camera.setViewportSize(size());
    m_sceneDirty = true;
}

void CPreviewWidget::paintGL()
{
    if (m_uploadPending && m_glReady) {
        m_uploadPending = false;
        if (m_renderer)
            m_renderer->release();
        m_renderer.reset();
        m_drawn = m_model;
        if (m_drawn) {
            m_renderer = std::make_unique<viewer::SceneRenderer>(m_drawn->Scene, m_drawn->View, m_drawn->Geometry);
            if (!m_renderer->initialize()) {
                m_glError = m_renderer->error();
                m_renderer.reset();
            }
        }
    }
    const QSize pixels = size() * devicePixelRatioF();
    if (m_renderer) {
        // The scene is drawn into a frame of its own, kept while only the
        // overlay (the listing's marker, the texts) changes: a click on a
        // listing line then costs a copy of the frame, not a new drawing.
        if (!m_frame || m_frame->size() != pixels) {
            m_frame.reset();
            QOpenGLFramebufferObjectFormat format;
            format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
            m_frame = std::make_unique<QOpenGLFramebufferObject>(pixels, format);
            m_sceneDirty = true;
        }
        if (m_frame->isValid()) {
            if (m_sceneDirty) {
                m_frame->bind();
                m_renderer->render(m_camera, pixels, m_model->Wireframe);
                m_frame->release();
                m_sceneDirty = false;
            }
            QOpenGLFramebufferObject::blitFramebuffer(nullptr, QRect(QPoint(0, 0), pixels), m_frame.get(),
                                                      QRect(QPoint(0, 0), pixels), GL_COLOR_BUFFER_BIT, GL_NEAREST);
            context()->functions()->glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
        } else {
            m_renderer->render(m_camera, pixels, m_model->Wireframe);
        }
    } else {
        QOpenGLFunctions *gl = context()->functions();
        gl->glClearColor(viewer::colors::kBackground[0], viewer::colors::kBackground[1],
                         viewer::colors::kBackground[2], 1.0f);
        gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    QPainter painter(this);
    if (m_model && m_highlight >= 0 && m_model->PanelMesh >= 0 &&
        std::size_t(m_model->PanelMesh) < m_model->Scene.Meshes.size()) {
        const auto &positions = m_model->Scene.Meshes[std::size_t(m_model->PanelMesh)].Positions;
        if (std::size_t(m_highlight) < positions.size()) {
            const QVector4D clip = m_camera.viewProjection() * QVector4D(positions[std::size_t(m_highlight)], 1.0f);
            if (clip.w() > 0.0f) {
                const QPointF at((clip.x() / clip.w() * 0.5 + 0.5) * width(), (0.5 - clip.y() / clip.w() * 0.5) * height());
                const QColor mark = QColor::fromRgbF(previewcolors::kHighlight[0], previewcolors::kHighlight[1],
                                                     previewcolors::kHighlight[2]);
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setPen(QPen(mark, 2));
                painter.setBrush(Qt::NoBrush);
                painter.drawEllipse(at, 6.0, 6.0);
                painter.drawPoint(at);
            }
        }
    }
    painter.setPen(Qt::white);
    const QString status = statusText();
    if (!status.isEmpty()) {
        const bool faulty = m_model && (m_model->OutOfRange > 0 || m_model->Degenerate > 0);
        painter.setPen(faulty ? QColor(255, 120, 90) : QColor(220, 220, 220));
        painter.drawText(rect().adjusted(6, 4, -6, -4), Qt::AlignTop | Qt::AlignLeft, status);
    }
    const QString message = m_model ? m_model->Message : QString();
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
    if (m_mouse.move(*event, m_camera)) {
        m_sceneDirty = true;
        update();
    }
}

void CPreviewWidget::mouseReleaseEvent(QMouseEvent *) { m_mouse.release(); }

void CPreviewWidget::wheelEvent(QWheelEvent *event)
{
    if (viewer::CameraMouse::wheel(*event, m_camera)) {
        m_sceneDirty = true;
        update();
    }
    event->accept();
}

void CPreviewWidget::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_F: m_camera.frame(); break;
    case Qt::Key_R: m_camera.reset(); break;
    default: QOpenGLWidget::keyPressEvent(event); return;
    }
    m_sceneDirty = true;
    update();
}

/*
 * Turns mouse events into camera calls: a press picks the drag mode and start point, then each
 * move passes on the pixels travelled since the previous event. The wheel needs no drag state.
 */
#include "render/camera_mouse.h"

#include <QMouseEvent>
#include <QWheelEvent>

namespace viewer {

void CameraMouse::press(const QMouseEvent &event, const OrbitCamera &camera)
{
    m_lastPosition = event.pos();
    const bool panButton = event.button() == Qt::RightButton || event.button() == Qt::MiddleButton;
    const bool shiftLeft = event.button() == Qt::LeftButton && (event.modifiers() & Qt::ShiftModifier);
    // The front view cannot orbit, so a plain left drag pans there. Other buttons leave the mode
    // unchanged.
    if (panButton || shiftLeft || (event.button() == Qt::LeftButton && camera.orthographicFront()))
        m_drag = Drag::Pan;
    else if (event.button() == Qt::LeftButton)
        m_drag = Drag::Orbit;
}

bool CameraMouse::move(const QMouseEvent &event, OrbitCamera &camera)
{
    if (m_drag == Drag::None)
        return false;
    const QPoint delta = event.pos() - m_lastPosition;
    m_lastPosition = event.pos();
    if (m_drag == Drag::Orbit)
        camera.orbit(float(delta.x()), float(delta.y()));
    else
        camera.pan(float(delta.x()), float(delta.y()));
    return true;
}

bool CameraMouse::wheel(const QWheelEvent &event, OrbitCamera &camera)
{
    // Qt reports 120 per ordinary notch; a finer wheel sending 30 gives 0.25 steps.
    const float steps = float(event.angleDelta().y()) / 120.0f;
    if (steps == 0.0f)
        return false;
    camera.zoom(steps);
    return true;
}

}  // namespace viewer

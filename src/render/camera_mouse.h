// The mouse of a 3D view: left drag orbits (pans in the orthographic front
// view), right, middle or Shift+left drag pans, the wheel zooms. One object
// per view keeps the drag in progress.
#pragma once

#include "render/orbit_camera.h"

#include <QPoint>

class QMouseEvent;
class QWheelEvent;

namespace viewer {

class CameraMouse {
public:
    void press(const QMouseEvent &event, const OrbitCamera &camera);
    // True when the camera moved (the view wants a repaint).
    bool move(const QMouseEvent &event, OrbitCamera &camera);
    void release() { m_drag = Drag::None; }
    // True when the camera moved.
    static bool wheel(const QWheelEvent &event, OrbitCamera &camera);

private:
    enum class Drag { None, Orbit, Pan };
    Drag m_drag = Drag::None;
    QPoint m_lastPosition;
};

}  // namespace viewer

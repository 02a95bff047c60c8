// The viewer's camera: it circles a target point at a distance, looking at
// it with +Y up. The orthographic front view looks along -Z and shows
// distance * tan(fov / 2) above and below the target, so zooming works the
// same way in both projections.
#pragma once

#include "render/render_scene.h"

#include <QMatrix4x4>
#include <QSize>
#include <QVector3D>

namespace viewer {

class OrbitCamera {
public:
    static constexpr float kFieldOfView = 45.0f;  // vertical, degrees
    static constexpr float kDefaultYaw = 30.0f;
    static constexpr float kDefaultPitch = 20.0f;

    // What F frames and the clip planes must hold; an empty box is taken as
    // the unit cube around the origin.
    void setBounds(const Bounds &bounds);
    void setOrthographicFront(bool front);
    bool orthographicFront() const { return m_front; }
    void setViewportSize(const QSize &pixels);

    // The start view: the default direction (front for the orthographic
    // view), everything framed.
    void reset();
    // Keeps the direction; moves and zooms so the bounds fill the view.
    void frame();
    // Drag by pixels: orbit turns about the target (not in the front view),
    // pan moves the target in the view plane with the drag.
    void orbit(float dxPixels, float dyPixels);
    void pan(float dxPixels, float dyPixels);
    // steps > 0 moves closer (one wheel notch is one step).
    void zoom(float steps);

    QVector3D target() const { return m_target; }
    float distance() const { return m_distance; }
    float yaw() const { return m_yaw; }
    float pitch() const { return m_pitch; }
    QVector3D eye() const;
    QMatrix4x4 viewMatrix() const;
    QMatrix4x4 projectionMatrix() const;
    QMatrix4x4 viewProjection() const { return projectionMatrix() * viewMatrix(); }
    // From the eye towards the target, unit length.
    QVector3D forward() const;
    // World units one pixel covers at the target's depth.
    float unitsPerPixel() const;

private:
    QVector3D direction() const;  // from the target to the eye
    float aspect() const;

    QVector3D m_center{0, 0, 0};
    float m_radius = 1.0f;
    bool m_front = false;
    QSize m_viewport{800, 600};
    QVector3D m_target{0, 0, 0};
    float m_distance = 3.0f;
    float m_yaw = kDefaultYaw;
    float m_pitch = kDefaultPitch;
};

}  // namespace viewer

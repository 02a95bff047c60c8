/*
 * Keeps a bounding sphere, a viewport and an orbit position (target, distance, yaw, pitch), and
 * derives the eye and both matrices from them on request. Setting bounds, viewport or projection
 * moves nothing by itself: frame() or reset() must follow to refit the view, after the viewport is
 * set, because the fit depends on its aspect.
 */
#include "render/orbit_camera.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace viewer {

namespace {

constexpr float kMargin = 1.08f;  // framing leaves this much room around the bounds
constexpr float kMaxPitch = 89.0f;
constexpr float kDegreesPerPixel = 0.4f;
constexpr float kZoomPerStep = 0.85f;

float halfFovTangent() { return std::tan(qDegreesToRadians(OrbitCamera::kFieldOfView * 0.5f)); }

}  // namespace

void OrbitCamera::setBounds(const Bounds &bounds)
{
    const float radius = bounds.radius();
    // A single point has radius zero; it keeps its center but takes radius 1, since distance, zoom
    // limits and clip planes all scale with the radius.
    if (bounds.Empty || !std::isfinite(radius) || !(radius > 0.0f)) {
        m_center = bounds.Empty ? QVector3D() : bounds.center();
        m_radius = 1.0f;
    } else {
        m_center = bounds.center();
        m_radius = radius;
    }
}

void OrbitCamera::setOrthographicFront(bool front) { m_front = front; }

void OrbitCamera::setViewportSize(const QSize &pixels)
{
    // At least one pixel each way, because aspect() and unitsPerPixel() divide by the height.
    m_viewport = QSize(std::max(pixels.width(), 1), std::max(pixels.height(), 1));
}

float OrbitCamera::aspect() const { return float(m_viewport.width()) / float(m_viewport.height()); }

void OrbitCamera::reset()
{
    m_yaw = m_front ? 0.0f : kDefaultYaw;
    m_pitch = m_front ? 0.0f : kDefaultPitch;
    frame();
}

void OrbitCamera::frame()
{
    m_target = m_center;
    // The bounding sphere fits the narrower of the two view angles.
    const float narrow = std::min(1.0f, aspect());
    const float t = halfFovTangent() * narrow;
    if (m_front) {
        m_distance = m_radius * kMargin / t;
    } else {
        // In perspective the sight lines touch the sphere in front of its center, so the fit uses
        // the sine, not the tangent. With radius 1 and a square view, t is about 0.414 and the
        // sine 0.383, giving distance 2.82 instead of 2.61.
        const float sine = t / std::sqrt(1.0f + t * t);
        m_distance = m_radius * kMargin / sine;
    }
}

void OrbitCamera::orbit(float dxPixels, float dyPixels)
{
    if (m_front)
        return;
    m_yaw = std::fmod(m_yaw - dxPixels * kDegreesPerPixel, 360.0f);
    // Short of 90 degrees the direction never lines up with +Y, which would leave pan() and
    // lookAt() without a sideways axis.
    m_pitch = std::clamp(m_pitch + dyPixels * kDegreesPerPixel, -kMaxPitch, kMaxPitch);
}

void OrbitCamera::pan(float dxPixels, float dyPixels)
{
    const QVector3D back = direction();
    const QVector3D right = QVector3D::crossProduct(QVector3D(0, 1, 0), back).normalized();
    const QVector3D up = QVector3D::crossProduct(back, right);
    const float step = unitsPerPixel();
    // Screen y grows downwards, so a downward drag raises the target and the scene follows the
    // pointer.
    m_target += (-dxPixels * right + dyPixels * up) * step;
}

void OrbitCamera::zoom(float steps)
{
    // Steps multiply, so one in and one out cancel; two steps in take 10 to 7.225.
    m_distance *= std::pow(kZoomPerStep, steps);
    m_distance = std::clamp(m_distance, m_radius * 1e-4f, m_radius * 1e4f);
}

QVector3D OrbitCamera::direction() const
{
    const float yaw = qDegreesToRadians(m_yaw);
    const float pitch = qDegreesToRadians(m_pitch);
    return QVector3D(std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch));
}

QVector3D OrbitCamera::eye() const { return m_target + direction() * m_distance; }

QVector3D OrbitCamera::forward() const { return -direction(); }

float OrbitCamera::unitsPerPixel() const
{
    return 2.0f * m_distance * halfFovTangent() / float(m_viewport.height());
}

QMatrix4x4 OrbitCamera::viewMatrix() const
{
    QMatrix4x4 view;
    view.lookAt(eye(), m_target, QVector3D(0, 1, 0));
    return view;
}

QMatrix4x4 OrbitCamera::projectionMatrix() const
{
    // Clip planes around the bounds as seen from the eye, wherever the target went.
    const float toCenter = (eye() - m_center).length();
    const float depth = m_radius * 1.5f;
    QMatrix4x4 projection;
    if (m_front) {
        const float halfHeight = m_distance * halfFovTangent();
        const float halfWidth = halfHeight * aspect();
        projection.ortho(-halfWidth, halfWidth, -halfHeight, halfHeight, toCenter - depth, toCenter + depth);
    } else {
        // Perspective needs a positive near plane even with the eye inside the bounds: at radius 1
        // and toCenter 1 the difference is -0.5, so 0.001 is used.
        const float nearPlane = std::max(toCenter - depth, std::max(toCenter, m_radius) * 1e-3f);
        const float farPlane = std::max(toCenter + depth, nearPlane * 2.0f);
        projection.perspective(kFieldOfView, aspect(), nearPlane, farPlane);
    }
    return projection;
}

}  // namespace viewer

/*
 * Computes a spinning, lit cube without drawing it. angleAt turns elapsed time into an angle, and
 * project turns that angle and a box into screen polygons with a light value each. The caller can
 * hand those faces to contains for hit testing and pass each light value to shade for a colour. No
 * state is kept between calls, so the same time and box give the same picture.
 */
#include "aboutcube.h"

#include <QEasingCurve>
#include <QMatrix4x4>
#include <QVector3D>

#include <algorithm>
#include <array>

namespace AboutCube {

namespace {
constexpr qreal kTiltDeg = 22;       // the camera looks down on the cube a little
constexpr qreal kCameraDistance = 5; // in cube half-widths
constexpr qreal kAmbient = 0.35;
const QVector3D kLight = QVector3D(-0.45f, 0.6f, 0.8f).normalized(); // towards the light

// The position in this array is the corner's number in kFaces, so reordering one means renumbering
// the other.
constexpr std::array<QVector3D, 8> kCorners = {{
    {-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
    {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1},
}};
// Each face's corners, counter-clockwise seen from outside, and its outward normal.
struct FaceDef
{
    std::array<int, 4> corners;
    QVector3D normal;
};
const std::array<FaceDef, 6> kFaces = {{
    {{4, 5, 6, 7}, {0, 0, 1}},
    {{1, 0, 3, 2}, {0, 0, -1}},
    {{5, 1, 2, 6}, {1, 0, 0}},
    {{0, 4, 7, 3}, {-1, 0, 0}},
    {{7, 6, 2, 3}, {0, 1, 0}},
    {{0, 1, 5, 4}, {0, -1, 0}},
}};
} // namespace

qreal angleAt(qint64 elapsedMs)
{
    static const QEasingCurve easing(QEasingCurve::InOutQuad);
    const qint64 cycle = 2 * qint64(kHalfTurnMs);
    // The second modulo keeps a negative time in range: -1000 becomes 7000. In the second half
    // progress runs backwards, so 7000 gives 1000 / 4000 = 0.25, eased to 0.125, which is 45°.
    const qint64 t = ((elapsedMs % cycle) + cycle) % cycle;
    const qreal progress = t < kHalfTurnMs ? qreal(t) / kHalfTurnMs : qreal(cycle - t) / kHalfTurnMs;
    return 360.0 * easing.valueForProgress(progress);
}

QList<Face> project(qreal angleDeg, const QRectF &box)
{
    QMatrix4x4 turn;
    // Each rotate multiplies from the right, so a corner is spun about the cube's own axis first
    // and tilted afterwards. Swapped, the cube would wobble about a slanted axis.
    turn.rotate(float(kTiltDeg), 1, 0, 0);
    turn.rotate(float(angleDeg), 0, 1, 0);

    // A cube of half-width 1 turned any way fits within radius sqrt(3); scale for that.
    const qreal scale = std::min(box.width(), box.height()) / 2 / 1.9;
    const QPointF centre = box.center();
    std::array<QPointF, 8> screen;
    std::array<QVector3D, 8> world;
    for (std::size_t i = 0; i < kCorners.size(); ++i) {
        world[i] = turn.map(kCorners[i]);
        // Nearer corners spread out: z = 1 gives 5 / 4 = 1.25, z = -1 gives 5 / 6. z stays below
        // 1.74, so the divisor cannot reach zero.
        const qreal perspective = kCameraDistance / (kCameraDistance - world[i].z());
        // Screen y grows downwards.
        screen[i] = centre + QPointF(world[i].x() * perspective, -world[i].y() * perspective) * scale;
    }

    struct Visible
    {
        Face face;
        qreal depth;
    };
    QList<Visible> visible;
    const QVector3D camera(0, 0, float(kCameraDistance));
    for (const FaceDef &def : kFaces) {
        const QVector3D normal = turn.mapVector(def.normal);
        QVector3D middle;
        for (int c : def.corners)
            middle += world[std::size_t(c)];
        middle /= 4;
        // With perspective, a normal leaning slightly towards the viewer is not enough. The face
        // centre is one unit along the normal, so its z must exceed 1 / 5.
        if (QVector3D::dotProduct(normal, camera - middle) <= 0)
            continue; // faces away from the viewer
        Face face;
        for (int c : def.corners)
            face.polygon << screen[std::size_t(c)];
        face.light = kAmbient + (1 - kAmbient) * std::max(0.0f, QVector3D::dotProduct(normal, kLight));
        visible.append({face, middle.z()});
    }
    std::sort(visible.begin(), visible.end(), [](const Visible &a, const Visible &b) { return a.depth < b.depth; });
    QList<Face> faces;
    for (const Visible &v : visible)
        faces.append(v.face);
    return faces;
}

bool contains(const QList<Face> &faces, const QPointF &point)
{
    return std::any_of(faces.begin(), faces.end(),
                       [&](const Face &f) { return f.polygon.containsPoint(point, Qt::OddEvenFill); });
}

QColor shade(const QColor &material, qreal light)
{
    const qreal l = std::clamp(light, 0.0, 1.0);
    return QColor::fromRgbF(float(material.redF() * l), float(material.greenF() * l), float(material.blueF() * l),
                            material.alphaF());
}

} // namespace AboutCube

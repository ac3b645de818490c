#pragma once

#include <QColor>
#include <QList>
#include <QPolygonF>
#include <QRectF>

// The about frame's cube, projected by hand: no 3D toolkit is needed for six lit faces.
namespace AboutCube {

constexpr int kHalfTurnMs = 4000; // 0° to 360°, and as long back again

// The turn at a time since the start: 0° → 360° over 4 s, eased in and out, then the
// same way back, endlessly.
qreal angleAt(qint64 elapsedMs);

struct Face
{
    QPolygonF polygon;
    qreal light = 0; // 0 (unlit) to 1 (facing the light)
};

// The faces that face the viewer, farthest first, for a cube turned by angleDeg about
// its vertical axis and fitted into box.
QList<Face> project(qreal angleDeg, const QRectF &box);

bool contains(const QList<Face> &faces, const QPointF &point);

// A face's colour under the light.
QColor shade(const QColor &material, qreal light);

} // namespace AboutCube

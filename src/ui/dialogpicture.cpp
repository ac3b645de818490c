/*
 * Draws the picture for a message kind into a transparent pixmap. dialogPicture sets up the
 * painter and picks a helper by kind; the helpers measure in fractions of the rectangle they get,
 * so the shapes scale with the size. They set pen, brush and font without restoring them, so each
 * sets what it needs, and a disc must be drawn before its symbol.
 */
#include "dialogpicture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {
// A round badge with a soft gradient and a white symbol in it.
void drawDisc(QPainter &p, const QRectF &r, QColor top, QColor bottom)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setPen(QPen(bottom.darker(115), r.width() * 0.02));
    p.setBrush(g);
    p.drawEllipse(r);
}

void drawSymbol(QPainter &p, const QRectF &r, const QString &symbol, qreal scale)
{
    QFont f;
    f.setBold(true);
    // The scale is a share of the height: 80 high at 0.62 gives 49.6, cut to 49 pixels.
    f.setPixelSize(int(r.height() * scale));
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, symbol);
}

void drawWarning(QPainter &p, const QRectF &r)
{
    // The inset leaves room for the outline: at a width of 80 it is 4.8, while half the pen is
    // 1.6.
    const qreal m = r.width() * 0.06;
    QPainterPath tri;
    tri.moveTo(r.center().x(), r.top() + m);
    tri.lineTo(r.right() - m, r.bottom() - m * 1.5);
    tri.lineTo(r.left() + m, r.bottom() - m * 1.5);
    tri.closeSubpath();
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(0xff, 0xd4, 0x3b));
    g.setColorAt(1, QColor(0xf5, 0x9f, 0x00));
    p.setPen(QPen(QColor(0xe6, 0x77, 0x00), r.width() * 0.04, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(g);
    p.drawPath(tri);
    // Cutting 22% from the top and 4% from the bottom puts the mark 9% of the height below the
    // middle, where the triangle is wider.
    QRectF mark = r.adjusted(0, r.height() * 0.22, 0, -r.height() * 0.04);
    QFont f;
    f.setBold(true);
    f.setPixelSize(int(r.height() * 0.5));
    p.setFont(f);
    p.setPen(QColor(0x34, 0x2e, 0x00));
    p.drawText(mark, Qt::AlignCenter, QStringLiteral("!"));
}

void drawError(QPainter &p, const QRectF &r)
{
    drawDisc(p, r, QColor(0xff, 0x6b, 0x6b), QColor(0xc9, 0x2a, 0x2a));
    // The strokes run this far either side of the centre, so the cross spans 40% of the disc.
    const qreal arm = r.width() * 0.2;
    const QPointF c = r.center();
    p.setPen(QPen(Qt::white, r.width() * 0.1, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c + QPointF(-arm, -arm), c + QPointF(arm, arm));
    p.drawLine(c + QPointF(arm, -arm), c + QPointF(-arm, arm));
}

void drawCustom(QPainter &p, const QRectF &r)
{
    // A speech bubble: a message without a fixed meaning.
    const QRectF body = r.adjusted(0, r.height() * 0.05, 0, -r.height() * 0.2);
    QPainterPath bubble;
    bubble.addRoundedRect(body, r.width() * 0.18, r.width() * 0.18);
    QPainterPath tail;
    // The tail starts 2 units inside the body, so the shapes overlap and no gap shows between
    // them.
    tail.moveTo(body.left() + body.width() * 0.25, body.bottom() - 2);
    tail.lineTo(body.left() + body.width() * 0.2, r.bottom() - r.height() * 0.04);
    tail.lineTo(body.left() + body.width() * 0.45, body.bottom() - 2);
    tail.closeSubpath();
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(0x9c, 0x88, 0xff));
    g.setColorAt(1, QColor(0x67, 0x41, 0xd9));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    // United into one outline, because the default odd-even fill of a path holding both shapes
    // would leave their overlap empty.
    p.drawPath(bubble.united(tail));
    p.setBrush(Qt::white);
    const qreal dot = r.width() * 0.1;
    for (int i = -1; i <= 1; ++i) {
        // At a width of 80 the dots sit 16 apart with a radius of 4.8, which leaves 6.4 between
        // them.
        const QPointF c(body.center().x() + i * dot * 2, body.center().y());
        p.drawEllipse(c, dot / 2 * 1.2, dot / 2 * 1.2);
    }
}
} // namespace

QPixmap dialogPicture(TMsgDlgType kind, int size, qreal devicePixelRatio)
{
    // A size of 32 at ratio 2 gives 64 by 64 real pixels; with the ratio set on the pixmap,
    // painting still uses coordinates from 0 to 32.
    QPixmap pix(QSize(size, size) * devicePixelRatio);
    pix.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap holds undefined pixels, so it is cleared before the painter opens.
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // A tenth is left free on each side: 32 leaves a square of 25.6 starting at 3.2.
    const QRectF r = QRectF(0, 0, size, size).adjusted(size * 0.1, size * 0.1, -size * 0.1, -size * 0.1);
    switch (kind) {
    case TMsgDlgType::mtWarning:
        drawWarning(p, r);
        break;
    case TMsgDlgType::mtError:
        drawError(p, r);
        break;
    case TMsgDlgType::mtConfirmation:
        drawDisc(p, r, QColor(0x51, 0xcf, 0x66), QColor(0x2b, 0x8a, 0x3e));
        drawSymbol(p, r, QStringLiteral("?"), 0.62);
        break;
    case TMsgDlgType::mtCustom:
        drawCustom(p, r);
        break;
    case TMsgDlgType::mtInformation:
    // Shares the information picture, so a kind not listed above still gets one.
    default:
        drawDisc(p, r, QColor(0x4d, 0xab, 0xf7), QColor(0x18, 0x64, 0xab));
        drawSymbol(p, r, QStringLiteral("i"), 0.62);
        break;
    }
    return pix;
}

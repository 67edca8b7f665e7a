// Draws the sample plug-in's images (logo, title-bar buttons, dialog icons) into a folder at build time.
#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <cstdio>
#include <functional>

namespace {

const QColor kNavy(0x1f, 0x3a, 0x5f);
const QColor kTeal(0x1e, 0xa8, 0x9c);
const QColor kAmber(0xf0, 0xa2, 0x1b);
const QColor kRed(0xe0, 0x45, 0x3a);
const QColor kBlue(0x2f, 0x7b, 0xd6);
const QColor kGreen(0x2e, 0x9d, 0x57);

// Renders one square image of size pixels and saves it, with the format taken from the path's
// suffix. The paint function works in grid units; it also receives the pixels per unit. False
// means the file could not be written.
bool draw(const QString &path, int size, const std::function<void(QPainter &, qreal)> &paint)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is saved, so all drawing is complete
        // by then.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // Everything is drawn on a 24-unit grid and scaled, so each size stays crisp.
        const qreal unit = size / 24.0;
        // Pen widths scale too: at 96 pixels a unit is 4 pixels, so a pen of 2.2 draws 8.8 pixels
        // wide.
        painter.scale(unit, unit);
        paint(painter, unit);
    }
    if (!image.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

void logo(QPainter &p, qreal)
{
    QPainterPath tile;
    tile.addRoundedRect(QRectF(1, 1, 22, 22), 5, 5);
    QLinearGradient gradient(0, 0, 24, 24);
    gradient.setColorAt(0, kTeal);
    gradient.setColorAt(1, kNavy);
    p.fillPath(tile, gradient);
    // A "C" of light around three linked devices.
    p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. Starting
    // at 40 and sweeping 280 degrees ends at 320, which leaves an 80-degree gap on the right.
    p.drawArc(QRectF(5, 5, 14, 14), 40 * 16, 280 * 16);
    p.setPen(QPen(QColor(255, 255, 255, 200), 1.0));
    // The lines run to the centres of the dots, which are drawn afterwards and cover their ends.
    p.drawLine(QPointF(9.5, 12), QPointF(14.5, 9.5));
    p.drawLine(QPointF(9.5, 12), QPointF(14.5, 14.5));
    p.setPen(Qt::NoPen);
    p.setBrush(kAmber);
    p.drawEllipse(QPointF(9.5, 12), 1.8, 1.8);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(14.5, 9.5), 1.4, 1.4);
    p.drawEllipse(QPointF(14.5, 14.5), 1.4, 1.4);
}

void wrench(QPainter &p, const QColor &color)
{
    // Two arrows round a circle: "repair the upgrade".
    p.setPen(QPen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The arcs cover 30 to 180 and 210 to 360 degrees, leaving two 30-degree gaps, at the right
    // and at the left.
    p.drawArc(QRectF(5, 5, 14, 14), 30 * 16, 150 * 16);
    p.drawArc(QRectF(5, 5, 14, 14), 210 * 16, 150 * 16);
    p.drawPolyline(QPolygonF({QPointF(15.5, 4.5), QPointF(18.2, 8.5), QPointF(13.8, 9.3)}));
    p.drawPolyline(QPolygonF({QPointF(8.5, 19.5), QPointF(5.8, 15.5), QPointF(10.2, 14.7)}));
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QPointF(12, 12), 1.8, 1.8);
}

void clock(QPainter &p, const QColor &color)
{
    p.setPen(QPen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // A new painter has no brush, so this draws only a ring; both hands are one line bent at the
    // centre (12, 12).
    p.drawEllipse(QRectF(4, 4, 16, 16));
    p.drawPolyline(QPolygonF({QPointF(12, 7.5), QPointF(12, 12), QPointF(15.5, 14)}));
}

// Fills the round background, then leaves a thick white pen and no brush set, so callers can draw
// their glyph straight away.
void disc(QPainter &p, const QColor &color)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QRectF(1.5, 1.5, 21, 21));
    p.setPen(QPen(Qt::white, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output-folder>\n", argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(out))
        return 1;
    const QColor white(Qt::white);
    bool ok = true;
    // The &= operator does not short-circuit, so a failed image does not keep the later ones from
    // being tried; one failure still makes the exit code 1.
    ok &= draw(out + QStringLiteral("/logo96.png"), 96, logo);
    ok &= draw(out + QStringLiteral("/repair.png"), 20, [&](QPainter &p, qreal) { wrench(p, white); });
    ok &= draw(out + QStringLiteral("/repair_active.png"), 20, [&](QPainter &p, qreal) { wrench(p, kNavy); });
    ok &= draw(out + QStringLiteral("/clock.png"), 20, [&](QPainter &p, qreal) { clock(p, white); });
    ok &= draw(out + QStringLiteral("/confirm.png"), 36, [](QPainter &p, qreal) {
        disc(p, kBlue);
        // The hook of the question mark starts at the bottom of its circle, at (12, 13), and
        // sweeps 250 degrees anticlockwise over the right side and the top. The stem below
        // continues from that same point.
        p.drawArc(QRectF(8.5, 6, 7, 7), -90 * 16, 250 * 16);
        p.drawLine(QPointF(12, 13), QPointF(12, 14.5));
        // With a round cap a single point comes out as a dot as wide as the pen.
        p.drawPoint(QPointF(12, 18));
    });
    ok &= draw(out + QStringLiteral("/hint.png"), 36, [](QPainter &p, qreal) {
        disc(p, kGreen);
        p.drawPoint(QPointF(12, 6.8));
        p.drawLine(QPointF(12, 10.5), QPointF(12, 17.5));
    });
    ok &= draw(out + QStringLiteral("/warn.png"), 36, [](QPainter &p, qreal) {
        // The outline is switched off first, so the triangle is a plain fill; the white pen is set
        // only for the mark.
        p.setPen(Qt::NoPen);
        p.setBrush(kAmber);
        QPainterPath triangle;
        triangle.moveTo(12, 2);
        triangle.lineTo(22.5, 21);
        triangle.lineTo(1.5, 21);
        triangle.closeSubpath();
        p.drawPath(triangle);
        p.setPen(QPen(Qt::white, 2.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(12, 8.5), QPointF(12, 14));
        p.drawPoint(QPointF(12, 17.8));
    });
    return ok ? 0 : 1;
}

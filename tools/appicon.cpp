#include "appicon.h"

#include "pixelbox.h"

#include <QPainter>
#include <QPainterPath>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <utility>
#include <vector>

namespace {

constexpr int designSize = 256;
constexpr qreal cornerRadius = 20;
const QColor slate(0x4A, 0x54, 0x60);

constexpr QRect whiteParts[] = {
    box(11, 32, 105, 223),   // door
    box(118, 11, 132, 244),  // divider bar
    box(144, 32, 244, 52),   // window: top rail
    box(144, 118, 244, 137), //         middle rail
    box(144, 203, 244, 223), //         bottom rail
    box(176, 32, 191, 223),  //         mullion, left of the centre
    box(230, 32, 244, 223),  //         right stile; the left panes open towards the divider
};

// The door knob is a blocky plus: this slate square with one more on each side.
constexpr QRect knobCentre = box(29, 129, 35, 135);
constexpr int knobSpan = 3 * knobCentre.width();

// The lines between which a part's pixels lie along one axis.
std::pair<int, int> edgesOf(const QRect &part, Qt::Orientation axis)
{
    return axis == Qt::Horizontal ? std::pair(part.left(), part.right() + 1)
                                  : std::pair(part.top(), part.bottom() + 1);
}

// Whole-pixel positions for edges given in ascending order at exact pixel positions: in the
// same order, at least one pixel apart, and otherwise as close to the exact positions as can
// be (least squares), so that no bar and no gap between bars vanishes at small sizes.
std::vector<int> snapInOrder(const std::vector<qreal> &exact, int size)
{
    const auto count = exact.size();
    const auto squaredError = [&](std::size_t edge, int pixel) {
        return (pixel - exact[edge]) * (pixel - exact[edge]);
    };
    // error[edge][pixel]: least error of the edges up to this one with this one on pixel;
    // before[edge][pixel]: where the edge before it then lies.
    std::vector error(count, std::vector<qreal>(size + 1, std::numeric_limits<qreal>::infinity()));
    std::vector before(count, std::vector<int>(size + 1, -1));
    for (int pixel = 0; pixel <= size; ++pixel)
        error[0][pixel] = squaredError(0, pixel);
    for (std::size_t edge = 1; edge < count; ++edge) {
        int bestBefore = -1;
        for (int pixel = 1; pixel <= size; ++pixel) {
            if (bestBefore < 0 || error[edge - 1][pixel - 1] < error[edge - 1][bestBefore])
                bestBefore = pixel - 1;
            error[edge][pixel] = error[edge - 1][bestBefore] + squaredError(edge, pixel);
            before[edge][pixel] = bestBefore;
        }
    }

    std::vector<int> snapped(count);
    const auto &last = error[count - 1];
    snapped[count - 1] = int(std::min_element(last.begin(), last.end()) - last.begin());
    for (std::size_t edge = count - 1; edge > 0; --edge)
        snapped[edge - 1] = before[edge][snapped[edge]];
    return snapped;
}

// Where each straight edge of the white parts lands along one axis at one icon size.
class PixelGrid
{
public:
    PixelGrid(Qt::Orientation axis, int size)
    {
        std::vector<int> edges;
        for (const QRect &part : whiteParts) {
            const auto [from, to] = edgesOf(part, axis);
            edges.insert(edges.end(), {from, to});
        }
        std::sort(edges.begin(), edges.end());
        edges.erase(std::unique(edges.begin(), edges.end()), edges.end());

        std::vector<qreal> exact;
        for (const int edge : edges)
            exact.push_back(qreal(edge) * size / designSize);
        const std::vector<int> snapped = snapInOrder(exact, size);
        for (std::size_t i = 0; i < edges.size(); ++i)
            pixelOf[edges[i]] = snapped[i];
    }

    int operator()(int designEdge) const { return pixelOf.at(designEdge); }

private:
    std::map<int, int> pixelOf;
};

void drawBackground(QPainter &painter, int size)
{
    const qreal radius = cornerRadius * size / designSize;
    QPainterPath square;
    square.addRoundedRect(QRectF(0, 0, size, size), radius, radius);
    painter.fillPath(square, slate);
}

void drawWhiteParts(QPainter &painter, int size)
{
    const PixelGrid columns(Qt::Horizontal, size);
    const PixelGrid rows(Qt::Vertical, size);
    for (const QRect &part : whiteParts) {
        const auto [left, right] = edgesOf(part, Qt::Horizontal);
        const auto [top, bottom] = edgesOf(part, Qt::Vertical);
        painter.fillRect(
            QRect(QPoint(columns(left), rows(top)), QPoint(columns(right) - 1, rows(bottom) - 1)),
            Qt::white);
    }
}

// The knob's squares on whole pixels at a scale of the design.
std::vector<QRect> knobParts(qreal scale)
{
    const int arm = std::max(1, int(std::lround(knobCentre.width() * scale)));
    const QPointF centre = QRectF(knobCentre).center() * scale;
    const QRect middle(
        QPoint(int(std::lround(centre.x() - arm / 2.0)), int(std::lround(centre.y() - arm / 2.0))),
        QSize(arm, arm));
    // A plus needs three pixels across; below two, a single square reads better as the knob.
    if (knobSpan * scale < 2)
        return {middle};
    return {middle, middle.adjusted(-arm, 0, arm, 0), middle.adjusted(0, -arm, 0, arm)};
}

void drawKnob(QPainter &painter, qreal scale)
{
    for (const QRect &part : knobParts(scale))
        painter.fillRect(part, slate);
}

void writeSvgRect(QXmlStreamWriter &svg, const QRect &rect, const QColor &colour)
{
    svg.writeEmptyElement("rect");
    svg.writeAttribute("x", QString::number(rect.x()));
    svg.writeAttribute("y", QString::number(rect.y()));
    svg.writeAttribute("width", QString::number(rect.width()));
    svg.writeAttribute("height", QString::number(rect.height()));
    svg.writeAttribute("fill", colour.name());
}

} // namespace

QImage drawAppIcon(int size)
{
    QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    const qreal scale = qreal(size) / designSize;

    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    drawBackground(painter, size);
    drawWhiteParts(painter, size);
    drawKnob(painter, scale);
    return icon;
}

QByteArray appIconSvg()
{
    QByteArray document;
    QXmlStreamWriter svg(&document);
    svg.setAutoFormatting(true);
    svg.writeStartDocument();
    svg.writeStartElement("svg");
    svg.writeDefaultNamespace("http://www.w3.org/2000/svg");
    const QString size = QString::number(designSize);
    svg.writeAttribute("width", size);
    svg.writeAttribute("height", size);
    svg.writeAttribute("viewBox", "0 0 " + size + " " + size);

    writeSvgRect(svg, QRect(0, 0, designSize, designSize), slate);
    svg.writeAttribute("rx", QString::number(cornerRadius));
    for (const QRect &part : whiteParts)
        writeSvgRect(svg, part, Qt::white);
    for (const QRect &part : knobParts(1))
        writeSvgRect(svg, part, slate);

    svg.writeEndDocument();
    return document;
}

// What the two pictures built into the program show: their fills and 1-pixel lines, probed at
// the places drawassets draws them, through the JPEG coding.
#include "imagecomparison.h"
#include "openingdiagram.h"
#include "resultstable.h"

#include <QTest>

#include <algorithm>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

// A flat fill may drift this far per channel through the JPEG coding.
constexpr int fillTolerance = 24;
// A 1-pixel line is blurred by the coding; it need only stay clearly dark.
constexpr int lineTolerance = 96;
// How far a 1-pixel line may sit from its stated place.
constexpr int lineReach = 1;

// The largest of the three channel differences, so one stray channel is enough to fail a probe.
// For (80, 80, 80) against (90, 75, 80) the differences are 10, 5 and 0, and the distance is 10.
// Alpha takes no part.
int channelDistance(QColor a, QColor b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                     std::abs(a.blue() - b.blue())});
}

// The colour closest to the expected one among the pixels within reach of the point.
QColor nearestColour(const QImage &image, QPoint at, int reach, QColor expected)
{
    // Starting from the centre pixel gives the search a valid first candidate, and the strict
    // comparison below keeps it when a neighbour is merely as close.
    QColor nearest = image.pixelColor(at);
    // The search covers a square of 2 * reach + 1 pixels a side: the point alone for reach 0, nine
    // pixels for reach 1. A probe must therefore lie at least reach pixels inside the picture,
    // since pixelColor has no valid colour to give beyond its edges.
    for (int dy = -reach; dy <= reach; ++dy) {
        for (int dx = -reach; dx <= reach; ++dx) {
            const QColor colour = image.pixelColor(at + QPoint(dx, dy));
            if (channelDistance(colour, expected) < channelDistance(nearest, expected))
                nearest = colour;
        }
    }
    return nearest;
}

// A probe: the colour expected at a point of the picture, or within reach of it, and how far
// a channel may stray from it.
void addProbeColumns()
{
    // The names and types must match the QFETCH lines in checkProbe, and the rows stream their
    // values in this order. Both data slots call this before adding a row.
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QColor>("expected");
    QTest::addColumn<int>("reach");
    QTest::addColumn<int>("tolerance");
}

// Runs the current row of whichever test calls it, since QFETCH looks the values up by column
// name. A failed QVERIFY2 returns from this helper only, not from the calling slot, so code placed
// after the call would still run.
void checkProbe(const QImage &picture)
{
    QFETCH(QPoint, at);
    QFETCH(QColor, expected);
    QFETCH(int, reach);
    QFETCH(int, tolerance);

    // This is the best match within reach, so a failure means that no pixel there came within the
    // tolerance, and the message names the closest one.
    const QColor found = nearestColour(picture, at, reach, expected);
    QVERIFY2(channelDistance(found, expected) <= tolerance,
             qPrintable(u"at (%1,%2): %3, expected %4 within %5"_s.arg(at.x())
                            .arg(at.y())
                            .arg(found.name(), expected.name())
                            .arg(tolerance)));
}

} // namespace

// Both tests work alike: the data slot turns places and colours from the drawing headers into
// probes, and the test slot hands the decoded picture to checkProbe once for each row.
class tst_DrawnPictures : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this before the data slots and tests, and skips them if it fails, so no probe
    // reads a null picture.
    void initTestCase();

    void diagramPixels_data();
    void diagramPixels();
    void tablePixels_data();
    void tablePixels();

private:
    // Both pictures are decoded once in initTestCase and only read afterwards, so the rows do not
    // depend on one another.
    QImage diagram;
    QImage table;
};

void tst_DrawnPictures::initTestCase()
{
    diagram = decodedPicture(u":/pictures/opening-diagram.jpg"_s);
    table = decodedPicture(u":/pictures/results-table.jpg"_s);
    QVERIFY(!diagram.isNull());
    QVERIFY(!table.isNull());
}

void tst_DrawnPictures::diagramPixels_data()
{
    using namespace OpeningDiagram;
    addProbeColumns();
    // Reach 0 tests exactly the named pixel. The level goes into all three channels, so a colour
    // cast beyond the tolerance fails as a wrong grey does.
    const auto fill = [](const char *what, QPoint at, int level) {
        QTest::newRow(what) << at << QColor(level, level, level) << 0 << fillTolerance;
    };
    // Passes if a pixel within one step of the point has no channel above 96. For the casing
    // outline at x 150, a line at x 149 or 151 still passes, but one at x 152 is out of reach.
    const auto line = [](const char *what, QPoint at) {
        QTest::newRow(what) << at << QColor(Qt::black) << lineReach << lineTolerance;
    };
    // Named dark without a level: darker than the mid grey of the sash.
    const auto dark = [](const char *what, QPoint at) {
        // With black expected and a tolerance of 140, a grey of 140 passes and one of 141 fails.
        QTest::newRow(what) << at << QColor(Qt::black) << 0 << 140;
    };

    // Elevation
    fill("elevation: casing left of the frame light grey", {160, 200}, lightGrey);
    fill("elevation: casing above the frame light grey", {276, 37}, lightGrey);
    fill("elevation: frame dark grey", {174, 200}, darkGrey);
    fill("elevation: sash mid grey", {190, 200}, midGrey);
    fill("elevation: glass of the top left pane white", {238, 115}, white);
    fill("elevation: glass of the bottom right pane white", {315, 260}, white);
    fill("elevation: vertical grille bar mid grey", {276, 190}, midGrey);
    fill("elevation: upper horizontal grille bar mid grey", {230, 152}, midGrey);
    fill("elevation: lower horizontal grille bar mid grey", {315, 226}, midGrey);
    // This point shares x 276 with the vertical bar's probe and lies five pixels above the y 152
    // probed on the upper horizontal bar. Reach 0 matters here: a neighbouring pixel of the right
    // grey cannot hide a line crossing the bar at this spot.
    fill("elevation: vertical grille bar runs unbroken over a horizontal one", {276, 147}, midGrey);
    fill("elevation: background beside the wall white", {420, 200}, white);
    line("elevation: casing outline black", {150, 200});
    line("elevation: masonry opening extension line at y 22", {80, 22});
    line("elevation: casing extension line at y 346", {90, 346});
    line("elevation: rough opening extension line at y 42", {140, 42});
    line("elevation: unit extension line at y 332", {140, 332});
    line("elevation: masonry opening dimension line at x 28", {28, 100});
    line("elevation: casing dimension line at x 49", {49, 300});
    line("elevation: rough opening dimension line at x 88", {88, 100});
    line("elevation: unit dimension line at x 108", {108, 300});
    line("elevation: sealant gap arrow at x 71 from the top", {71, 5});
    line("elevation: shim space arrow at x 130 from above", {130, 25});
    // x 38 lies between the dimension lines at x 28 and x 49, ten and eleven pixels away, so it
    // shows that they are separate lines and not one dark area.
    fill("elevation: white between the dimension lines", {38, 100}, white);

    // Section
    fill("section: left frame profile dark grey", {185, 465}, darkGrey);
    fill("section: right frame profile dark grey", {371, 465}, darkGrey);
    fill("section: left frame fin dark grey", {182, 450}, darkGrey);
    fill("section: right frame fin dark grey", {371, 450}, darkGrey);
    fill("section: left sash profile mid grey", {188, 490}, midGrey);
    fill("section: right sash profile mid grey", {362, 490}, midGrey);
    fill("section: left casing profile light grey", {160, 495}, lightGrey);
    fill("section: right casing profile light grey", {392, 495}, lightGrey);
    // The midpoint is computed from the same two faces that the glass line probes use, so the
    // three probes move together if the glass is moved.
    fill("section: white between the glass lines", {240, (glassFaces[0] + glassFaces[1]) / 2},
         white);
    fill("section: strip under the wall box empty", {140, 485}, white);
    fill("section: outer wall skin box empty inside", {128, 510}, white);
    line("section: outer glass line", {240, glassFaces[0]});
    line("section: inner glass line", {240, glassFaces[1]});
    line("section: top of the left wall box at y 434", {138, 434});
    dark("section: left sealant joint dark", {147, 506});
    dark("section: right sealant joint dark", {405, 506});
    line("section: rough opening dimension line at y 381", {200, 381});
    line("section: unit dimension line at y 399", {200, 399});
    line("section: casing dimension line at y 564", {180, 564});
    line("section: masonry opening dimension line at y 582", {180, 582});
    line("section: left rough opening extension line", {roughEdge, 375});
    // The right-hand place is derived from the left-hand constant, so one edge value serves both
    // sides and the probes expect a symmetrical section.
    line("section: right rough opening extension line", {mirrored(roughEdge), 375});
    line("section: left unit extension line", {unitEdge, 430});
    line("section: right unit extension line", {mirrored(unitEdge), 430});
    line("section: left casing extension line", {casingEdge, 520});
    line("section: right casing extension line", {mirrored(casingEdge), 520});
    line("section: left masonry opening extension line", {masonryEdge, 590});
    line("section: right masonry opening extension line", {mirrored(masonryEdge), 590});
}

void tst_DrawnPictures::diagramPixels()
{
    checkProbe(diagram);
}

void tst_DrawnPictures::tablePixels_data()
{
    using namespace ResultsTable;
    addProbeColumns();
    const auto fill = [](const char *what, QPoint at, QColor colour) {
        QTest::newRow(what) << at << colour << 0 << fillTolerance;
    };
    // The defaults suit the black lines; the grey separators at the end override both the colour
    // and the tolerance.
    const auto line = [](const char *what, QPoint at, QColor colour = Qt::black,
                         int tolerance = lineTolerance) {
        QTest::newRow(what) << at << colour << lineReach << tolerance;
    };

    fill("table: background above the table white", {10, 10}, Qt::white);
    fill("table: background below the table white", {630, 400}, Qt::white);
    fill("table: title cell dark", {100, 30}, darkCell);
    fill("table: empty header cell white", {100, 100}, Qt::white);
    fill("table: Width header cell light", {300, 80}, headerCell);
    fill("table: Height header cell light", {600, 120}, headerCell);
    fill("table: Overall Unit Size label cell dark", {60, 160}, darkCell);
    fill("table: Rough Opening label cell dark", {60, 225}, darkCell);
    fill("table: Casing Dimension label cell dark", {60, 290}, darkCell);
    fill("table: Masonry Opening label cell dark", {60, 355}, darkCell);
    fill("table: width value cell white", {300, 140}, Qt::white);
    fill("table: height value cell white", {600, 370}, Qt::white);
    // The indices run from the outer border inwards and out again: columnLines 0 and 3 are the
    // left and right borders, with 1 and 2 between the columns. In rowLines, 0 and 6 are the top
    // and bottom, 1 lies under the title, 2 under the header, and 3 to 5 between the four value
    // rows.
    line("table: left border line black", {columnLines[0], 100});
    line("table: right border line black", {columnLines[3], 300});
    line("table: top border line black", {300, rowLines[0]});
    line("table: bottom border line black", {500, rowLines[6]});
    line("table: column line black between labels and widths beside the header",
         {columnLines[1], 100});
    line("table: column line black between labels and widths beside the values",
         {columnLines[1], 160});
    line("table: column line black between widths and heights", {columnLines[2], 300});
    line("table: row line black under the title", {500, rowLines[1]});
    line("table: row line black under the header", {368, rowLines[2]});
    // The same row line changes colour along its length: black here at x 368, among the values,
    // but grey at x 100, between the dark label cells probed below. Rows 4 and 5 are probed in
    // both places too.
    line("table: row line black between the first and second values", {368, rowLines[3]});
    line("table: row line black between the second and third values", {530, rowLines[4]});
    line("table: row line black between the third and fourth values", {368, rowLines[5]});
    // Grey, neither black nor the cells' own colour: a tighter tolerance tells them apart.
    line("table: grey separator between the first and second label cells", {100, rowLines[3]},
         separatorBetweenDarkCells, 32);
    line("table: grey separator between the second and third label cells", {100, rowLines[4]},
         separatorBetweenDarkCells, 32);
    line("table: grey separator between the third and fourth label cells", {100, rowLines[5]},
         separatorBetweenDarkCells, 32);
}

void tst_DrawnPictures::tablePixels()
{
    checkProbe(table);
}

QTEST_MAIN(tst_DrawnPictures)
#include "tst_drawnpictures.moc"

// The colour a text is drawn in on a background it must read on.
#include "Colors.h"

#include <QTest>

class tst_Colors : public QObject
{
    Q_OBJECT
private slots:
    void readableTextColor_data();
    void readableTextColor();
};

void tst_Colors::readableTextColor_data()
{
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("preferred");
    QTest::addColumn<QColor>("expected");

    const QColor black(Qt::black);
    const QColor white(Qt::white);
    QTest::newRow("black on white is kept") << white << black << black;
    QTest::newRow("navy on white is kept") << white << QColor(0, 0, 128) << QColor(0, 0, 128);
    QTest::newRow("white on black is kept") << black << white << white;
    QTest::newRow("white on white gives way to black") << white << white << black;
    QTest::newRow("white on a light face gives way to black")
        << QColor(245, 245, 245) << white << black;
    QTest::newRow("black on black gives way to white") << black << black << white;
    QTest::newRow("dark grey on black gives way to white") << black << QColor(80, 80, 80) << white;
    QTest::newRow("black on navy gives way to white") << QColor(0, 0, 128) << black << white;
    // 4.54 and 4.48 to 1 against white.
    QTest::newRow("grey just readable on white is kept")
        << white << QColor(0x76, 0x76, 0x76) << QColor(0x76, 0x76, 0x76);
    QTest::newRow("grey just short of readable on white gives way to black")
        << white << QColor(0x77, 0x77, 0x77) << black;
}

void tst_Colors::readableTextColor()
{
    QFETCH(QColor, background);
    QFETCH(QColor, preferred);
    QFETCH(QColor, expected);
    QCOMPARE(::readableTextColor(background, preferred), expected);
}

QTEST_APPLESS_MAIN(tst_Colors)
#include "tst_colors.moc"

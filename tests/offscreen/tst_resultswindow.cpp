// The Results window: shown modally by the main window's button, always the same window,
// fitted to its picture, and placed over the main window.
#include "ResultsFigures.h"
#include "programwindows.h"

#include <QApplication>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

class tst_ResultsWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void existsHiddenFromStartUp();
    void tableIsReadableWithoutSeeingIt();
    void keepsItsSizeWhateverIsAsked_data();
    void keepsItsSizeWhateverIsAsked();
    void blocksTheMainWindowWhileShown();
    void closingGivesTheFocusBackToTheButton();
    void everyPressShowsTheSameWindow();
    void firstShowingCentredThenWhereItWasClosed();

private:
    std::unique_ptr<ProgramWindows> windows;
};

void tst_ResultsWindow::init()
{
    windows = std::make_unique<ProgramWindows>();
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowActive(Form1));
}

void tst_ResultsWindow::cleanup()
{
    windows.reset();
}

void tst_ResultsWindow::existsHiddenFromStartUp()
{
    QVERIFY(Form2);
    QVERIFY(!Form2->isVisible());
    QCOMPARE(Form2->windowTitle(), "Results");
    QCOMPARE(Form2->parentWidget(), Form1); // owned by the main window: no taskbar entry
    QCOMPARE(Form2->Image1->geometry(), QRect(0, 0, 647, 407));
}

// What the table's picture shows, in the order it shows it, for those who cannot see it: the
// figures drawassets draws, each row's after its name.
void tst_ResultsWindow::tableIsReadableWithoutSeeingIt()
{
    QStringList shownInOrder{resultsWidthHeading, resultsHeightHeading};
    for (const TResultsRow &row : resultsRows)
        shownInOrder << row.name << row.width << row.height;

    const QString description = Form2->Image1->accessibleDescription();
    qsizetype from = 0;
    for (const QString &shown : shownInOrder) {
        // Each read whole: "28" is not found in "28.5".
        const QRegularExpression whole(u"\\b"_s + QRegularExpression::escape(shown)
                                           + u"\\b(?!\\.\\d)"_s,
                                       QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch found = whole.match(description, from);
        QVERIFY2(found.hasMatch(),
                 qPrintable(shown + " missing or out of order in: " + description));
        from = found.capturedEnd();
    }
    QCOMPARE(Form2->Image1->accessibleName(), resultsTitle);
}

void tst_ResultsWindow::keepsItsSizeWhateverIsAsked_data()
{
    QTest::addColumn<QSize>("asked");
    QTest::newRow("larger") << QSize(900, 700);
    QTest::newRow("smaller") << QSize(300, 200);
    QTest::newRow("wider only") << QSize(1000, 407);
}

void tst_ResultsWindow::keepsItsSizeWhateverIsAsked()
{
    QFETCH(QSize, asked);
    QSize sizeWhileShown;
    whileResultsShown([&] {
        Form2->resize(asked);
        sizeWhileShown = Form2->size();
    });
    QCOMPARE(sizeWhileShown, QSize(647, 407));
    QCOMPARE(Form2->minimumSize(), QSize(647, 407));
    QCOMPARE(Form2->maximumSize(), QSize(647, 407));
}

// Input is sent through the windows, as the platform delivers it: only there does modality apply.
void tst_ResultsWindow::blocksTheMainWindowWhileShown()
{
    QSignalSpy presses(Form1->Button1, &QAbstractButton::clicked);
    bool shownModally = false;
    QWidget *focusAfterTab = nullptr;
    whileResultsShown([&] {
        shownModally = Form2->isVisible() && QApplication::activeModalWidget() == Form2;
        if (!shownModally)
            return; // input would reach the button again and never come back
        QTest::mouseClick(Form1->windowHandle(), Qt::LeftButton, {},
                          Form1->Button1->geometry().center());
        QTest::keyClick(Form1->windowHandle(), Qt::Key_Tab);
        QTest::keyClick(Form1->windowHandle(), Qt::Key_Space);
        focusAfterTab = Form1->focusWidget();
    });
    QVERIFY(shownModally);
    QCOMPARE(presses.size(), 1); // the press that opened it, and no other
    QCOMPARE(focusAfterTab, Form1->Button1);
}

void tst_ResultsWindow::closingGivesTheFocusBackToTheButton()
{
    whileResultsShown([] {});
    QVERIFY(!Form2->isVisible());
    QTRY_COMPARE(QApplication::activeWindow(), Form1);
    QCOMPARE(QApplication::focusWidget(), Form1->Button1);

    // And the main window takes input again.
    ShowingsCloser results(Form2);
    QTest::keyClick(Form1->windowHandle(), Qt::Key_Return);
    QCOMPARE(results.count, 1);
}

// The same window, down to its native window: what the window manager or the user set on it
// stays with it.
void tst_ResultsWindow::everyPressShowsTheSameWindow()
{
    const QPointer<TForm2> first = Form2;
    QList<QWidget *> shown;
    QList<WId> nativeWindows;
    for (int press = 0; press < 3; ++press) {
        whileResultsShown([&] {
            shown << QApplication::activeModalWidget();
            nativeWindows << Form2->winId();
        });
        // Closed, it keeps its native window; internalWinId() reads it without making one.
        QCOMPARE(Form2->internalWinId(), nativeWindows.constLast());
    }
    QCOMPARE(shown, QList<QWidget *>(3, first.data()));
    QVERIFY(first);
    QCOMPARE(Form1->findChildren<TForm2 *>().size(), 1);
    QCOMPARE(nativeWindows, QList<WId>(3, nativeWindows.constFirst()));
}

// Offscreen windows have no frame, so outer and client places are the same here.
void tst_ResultsWindow::firstShowingCentredThenWhereItWasClosed()
{
    Form1->move(40, 30);
    QPoint first;
    whileResultsShown([&] {
        first = Form2->pos();
        Form2->move(first + QPoint(-25, 60));
    });
    QCOMPARE(first, QPoint(40 + (890 - 647) / 2, 30 + (738 - 407) / 2));

    Form1->move(100, 0);
    QPoint second;
    whileResultsShown([&] { second = Form2->pos(); });
    QCOMPARE(second, first + QPoint(-25, 60));
}

QTEST_MAIN(tst_ResultsWindow)
#include "tst_resultswindow.moc"

// How errors are worded and titled, and that a control's fault is reported where no
// application object exists.
#include "Controls.h"
#include "ErrorReports.h"
#include "messageboxes.h"

#include <QTest>

// Checks the wording and titles of errors. Two table-driven tests pass strings straight to
// applicationTitle and exceptionMessageText. The _data slot of each pair fills a table, and its
// partner runs once for each row, fetching the columns by name. The last test goes the whole way,
// from a picture that cannot be loaded to the message box the user sees.
class tst_ErrorReports : public QObject
{
    Q_OBJECT
private slots:
    void title_data();
    void title();
    void messageText_data();
    void messageText();
    void faultReportedWithNoApplicationObject();
};

void tst_ErrorReports::title_data()
{
    // clang-format off
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("title");
    QTest::newRow("plain name") << "morvalen" << "morvalen";
    QTest::newRow("extension dropped") << "Morvalen.exe" << "Morvalen";
    QTest::newRow("letters after the first lowered") << "MORVALEN.EXE" << "Morvalen";
    // A cut at the last full stop would leave "Window.Sizer", so this row tells the two rules
    // apart.
    QTest::newRow("up to the first full stop") << "Window.Sizer.v2" << "Window";
    QTest::newRow("first letter kept as it is") << "mORVALEN" << "morvalen";
    QTest::newRow("no name") << "" << "";
    // clang-format on
}

void tst_ErrorReports::title()
{
    QFETCH(QString, fileName);
    QFETCH(QString, title);
    QCOMPARE(applicationTitle(fileName), title);
}

void tst_ErrorReports::messageText_data()
{
    // clang-format off
    QTest::addColumn<QString>("outer");
    QTest::addColumn<QString>("inner"); // empty: no nested cause
    QTest::addColumn<QString>("text");
    QTest::newRow("full stop added") << "Out of memory" << "" << "Out of memory.";
    QTest::newRow("full stop kept") << "Done." << "" << "Done.";
    QTest::newRow("after a question mark") << "Why?" << "" << "Why?.";
    QTest::newRow("not after an exclamation mark") << "Stop!" << "" << "Stop!";
    QTest::newRow("not after a closing bracket") << "Failed (3)" << "" << "Failed (3)";
    QTest::newRow("not after a hyphen") << "Failed -" << "" << "Failed -";
    QTest::newRow("empty stays empty") << "" << "" << "";
    // Outer is thrown with Inner nested in it, and the full stop goes on Inner's message.
    QTest::newRow("the innermost cause's message") << "Outer" << "Inner" << "Inner.";
    // clang-format on
}

void tst_ErrorReports::messageText()
{
    QFETCH(QString, outer);
    QFETCH(QString, inner);
    QFETCH(QString, text);
    try {
        if (inner.isEmpty())
            throw std::runtime_error(outer.toStdString());
        try {
            throw std::runtime_error(inner.toStdString());
        } catch (...) {
            // throw_with_nested stores the exception being handled at that moment, so it has to
            // run inside this catch block. What it throws is still a runtime_error, which the
            // outer handler catches as std::exception.
            std::throw_with_nested(std::runtime_error(outer.toStdString()));
        }
    } catch (const std::exception &error) {
        QCOMPARE(exceptionMessageText(error), text);
    }
}

// A picture area under Qt's own application object alone.
void tst_ErrorReports::faultReportedWithNoApplicationObject()
{
    QWidget host;
    auto *image = new TImage(&host);
    // In place before the picture is loaded, so that it is there when the box opens.
    MessageBoxCloser boxes;
    image->loadPicture(":/pictures/missing.jpg");
    // The box need not be open when loadPicture returns, so the count is polled while events are
    // processed.
    QTRY_COMPARE(boxes.seen.size(), 1);
    QCOMPARE(boxes.seen.first().icon, QMessageBox::Critical);
    QCOMPARE(boxes.seen.first().title, "tst_errorreports");
    QVERIFY2(boxes.seen.first().text.contains("missing.jpg"), qPrintable(boxes.seen.first().text));
}

QTEST_MAIN(tst_ErrorReports)
#include "tst_errorreports.moc"

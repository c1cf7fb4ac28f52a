// What the command line asks for before any window opens.
#include "CommandLine.h"

#include <QTest>

// Checks the free function commandLineAnswer row by row: the data slot pairs an argument list with
// the start of the expected answer, and the test slot runs once for each row. An empty expected
// string stands for no answer at all, so in those rows the returned optional must hold nothing.
class tst_CommandLine : public QObject
{
    Q_OBJECT
private slots:
    void commandLineAnswer_data();
    void commandLineAnswer();
};

void tst_CommandLine::commandLineAnswer_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("answerStart");

    // The closing newline makes the prefix check exact to the end of the line: a version with more
    // characters after VERSION would not match.
    const QString version = QStringLiteral("morvalen " VERSION "\n");
    const QString usage = QStringLiteral("Usage: morvalen [--help] [--version]\n");
    // clang-format off
    QTest::newRow("no arguments open the windows")  << QStringList{"morvalen"}                     << QString();
    QTest::newRow("--version")                       << QStringList{"morvalen", "--version"}        << version;
    QTest::newRow("-v")                              << QStringList{"morvalen", "-v"}               << version;
    QTest::newRow("--help")                          << QStringList{"morvalen", "--help"}           << usage;
    QTest::newRow("-h")                              << QStringList{"morvalen", "-h"}               << usage;
    // The version option stands first here, so answering the first option met would fail this row.
    QTest::newRow("help before version wins")        << QStringList{"morvalen", "--version", "-h"}  << usage;
    QTest::newRow("an unknown option is ignored")    << QStringList{"morvalen", "--maximized"}      << QString();
    QTest::newRow("an unknown option beside -v")     << QStringList{"morvalen", "--bogus", "-v"}    << version;
    QTest::newRow("a file name is ignored")          << QStringList{"morvalen", "opening.txt"}      << QString();
    QTest::newRow("after --, an option is a name")   << QStringList{"morvalen", "--", "--version"}  << QString();
    // clang-format on
}

void tst_CommandLine::commandLineAnswer()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, answerStart);
    // The leading :: is needed: inside the class the plain name finds the test slot, which takes
    // no arguments.
    const std::optional<QString> answer = ::commandLineAnswer(arguments);
    // A mismatch returns from the test here, so the prefix is compared only when an answer was
    // expected and given.
    QCOMPARE(answer.has_value(), !answerStart.isEmpty());
    if (answer)
        QVERIFY2(answer->startsWith(answerStart), qPrintable(*answer));
}

QTEST_APPLESS_MAIN(tst_CommandLine)
#include "tst_commandline.moc"

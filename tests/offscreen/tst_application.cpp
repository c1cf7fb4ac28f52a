// The application object: the box for a handler that fails, a window that cannot be created,
// and a start that fails.
#include "Application.h"
#include "Controls.h"
#include "StartUpMessages.h"
#include "messageboxes.h"

#include <QApplication>
#include <QFontDatabase>
#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <QTimer>

namespace {

// Set by the test that starts this executable again; main then creates the broken window instead
// of running the tests.
const char childModeVariable[] = "TST_APPLICATION_CHILD";

// The field may be empty, as TBrokenForm passes it. The button ends at 104 x 40, inside the 200 x
// 60 client area of both windows.
TControlDefinition buttonCalling(const TControlField &field, const TClickHandler &handler)
{
    return {.Name = QStringLiteral("Button1"),
            .Field = field,
            .Kind = TControlKind::Button,
            .Left = 8,
            .Top = 8,
            .Width = 96,
            .Height = 32,
            .Caption = QStringLiteral("Go"),
            .TabOrder = 0,
            .OnClick = handler};
}

// A window whose button's handler throws the error it is given.
class TThrowingForm : public TForm
{
    Q_OBJECT
public:
    TButton *Button1 = nullptr;
    // Must be set before the button is clicked: calling an empty std::function throws
    // std::bad_function_call instead of the error under test.
    std::function<void()> fail;

    explicit TThrowingForm(QWidget *Owner)
        : TForm(Owner)
    {
        loadDefinition(
            {.Name = QStringLiteral("ThrowingForm"),
             .ClientWidth = 200,
             .ClientHeight = 60,
             .Controls = {buttonCalling(&TThrowingForm::Button1, &TThrowingForm::Button1Click)}});
    }

    void Button1Click(QObject *) { fail(); }
};

// A window whose definition names another window's handler.
class TBrokenForm : public TForm
{
    Q_OBJECT
public:
    explicit TBrokenForm(QWidget *Owner)
        : TForm(Owner)
    {
        // The handler belongs to TThrowingForm, of which this window is no instance, so it cannot
        // be called on it. The test expects the refusal to name the control, Button1.
        loadDefinition({.Name = QStringLiteral("BrokenForm"),
                        .ClientWidth = 200,
                        .ClientHeight = 60,
                        .Controls = {buttonCalling({}, &TThrowingForm::Button1Click)}});
    }
};

// Run in a child process: creating the broken window ends the process after its box, whose
// title and text go to standard output.
int createBrokenForm()
{
    TBrokenForm *form = nullptr;
    TApplication application;
    application.Initialize();
    // The closer must exist before CreateForm, or the box would wait for a user. It prints from
    // the callback because nothing after CreateForm runs once the process has ended.
    MessageBoxCloser boxes([](const SeenMessageBox &box) {
        std::printf("%s\n%s\n", qPrintable(box.title), qPrintable(box.text));
    });
    application.CreateForm(form);
    // Reached when the window was created after all; the parent expects exit code 1 and so fails.
    return 0;
}

// Text as a program writes it to a standard stream, in the system's own line ends.
QByteArray asWritten(QByteArray text)
{
#ifdef Q_OS_WIN
    // QProcess hands over the raw bytes, and the C library on Windows writes each line feed as a
    // carriage return and a line feed.
    text.replace("\n", "\r\n");
#endif
    return text;
}

} // namespace

// The box for a failing handler is tested in this process. Whatever ends a process, or needs an
// environment of its own, runs in a child process and is judged by its exit code and output. The
// wording of start failures is checked by calling the text functions directly, which needs no X
// server.
class tst_Application : public QObject
{
    Q_OBJECT
private slots:
    void failingHandlerIsShownAndTheLoopGoesOn();
    void windowThatCannotBeCreatedEndsTheProgram();
    void failedStartIsSaidInOneLine_data();
    void failedStartIsSaidInOneLine();
    void versionAndUsageNeedNoDisplay_data();
    void versionAndUsageNeedNoDisplay();
    void startFailureText_data();
    void startFailureText();
    void displayFailureText_data();
    void displayFailureText();
};

void tst_Application::failingHandlerIsShownAndTheLoopGoesOn()
{
    TThrowingForm *form = nullptr; // outlives the application, which clears it
    TApplication application;
    application.Initialize();
    application.CreateForm(form);
    form->Show();

    // Two rounds with different messages: the second succeeds only if the window still takes keys
    // after the first failure.
    const QStringList messages{"The unit is too wide", "Still too wide"};
    for (const QString &message : messages) {
        // The closed box must have given activation back before the next key is sent.
        QVERIFY(QTest::qWaitForWindowActive(form));
        form->fail = [message] { throw std::runtime_error(message.toStdString()); };
        // A new closer for each round, so that its list starts empty and the count of one holds
        // for both.
        MessageBoxCloser boxes;
        form->Button1->setFocus();
        // The click, the throw and the box all happen inside this call, since the box's own event
        // loop lets the closer work. When it returns, the box has been noted and closed.
        QTest::keyClick(form->windowHandle(), Qt::Key_Space);
        QCOMPARE(boxes.seen.size(), 1);
        const SeenMessageBox &seen = boxes.seen.first();
        QCOMPARE(seen.title, "tst_application");
        // The message has no final full stop and the box adds one: "Still too wide" is shown as
        // "Still too wide.".
        QCOMPARE(seen.text, message + ".");
        QCOMPARE(seen.icon, QMessageBox::Critical);
        QCOMPARE(seen.buttons, QMessageBox::Ok);
        QCOMPARE(seen.owner, form);
        QCOMPARE(seen.textFont, QFontDatabase::systemFont(QFontDatabase::GeneralFont));
        // The application icon's images that serve a title bar.
        QCOMPARE(seen.windowIconSizes, QList<QSize>({{16, 16}, {32, 32}, {48, 48}}));
    }
}

void tst_Application::windowThatCannotBeCreatedEndsTheProgram()
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(childModeVariable, "1");
    child.setProcessEnvironment(environment);
    // Starts this same test executable, without arguments; the variable alone selects the child
    // mode.
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(30000));
    // A crash is told apart from an orderly exit first, because the exit code means nothing after
    // a crash.
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 1);
    // The box's title and text, each on a line of its own as createBrokenForm prints them. Exact
    // equality also rules out a second box.
    QCOMPARE(child.readAllStandardOutput(),
             asWritten("Application Error\nThe window has no handler for the control Button1.\n"));
}

void tst_Application::failedStartIsSaidInOneLine_data()
{
    // clang-format off
    QTest::addColumn<QString>("display");
    // An empty display or platform means the variable is left unset, not set to an empty string.
    QTest::addColumn<QString>("platform");
    // The start of the expected line; the last row stops where the list of installed plugins
    // begins, as that varies between systems.
    QTest::addColumn<QString>("said");
    QTest::newRow("no display set")
        << "" << "" << "morvalen: no display is set; set DISPLAY to a running X server\n";
    // Holds as long as no X server runs as display 987.
    QTest::newRow("a display that refuses")
        << ":987" << ""
        << "morvalen: cannot open the display \":987\"; set DISPLAY to a running X server\n";
    QTest::newRow("a display's name with a line break, on one line")
        << ":987\nmorvalen: all is well" << ""
        << "morvalen: cannot open the display \":987\\u000amorvalen: all is well\"; set DISPLAY to a running X server\n";
    // The first 80 characters are kept, followed by the full length in parentheses.
    QTest::newRow("a display's name of 100 KB, shortened")
        << QString(100000, '9') << ""
        << "morvalen: cannot open the display \"" + QString(80, '9') + "... (100000 characters)\"; "
           "set DISPLAY to a running X server\n";
    // A display is named as well, yet the line must blame the plugin.
    QTest::newRow("a platform plugin that is not installed")
        << ":987" << "bogus"
        << "morvalen: Qt has no platform plugin \"bogus\" (set in QT_QPA_PLATFORM); it has: ";
    // clang-format on
}

// Whatever keeps Qt from starting is said in one line that names it, and the program ends
// with exit code 1 rather than a core dump.
void tst_Application::failedStartIsSaidInOneLine()
{
    QFETCH(QString, display);
    QFETCH(QString, platform);
    QFETCH(QString, said);
#ifdef Q_OS_WIN
    // Qt on Windows opens no display, and says that it has no such platform in a box of its
    // own before the program can say it in a line.
    QSKIP(platform.isEmpty() ? "a display is named on Linux alone"
                             : "Qt on Windows shows its own box first");
#endif
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Removed so that the desktop session running the test cannot supply a display or platform and
    // change the outcome.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(name);
    if (!display.isEmpty())
        environment.insert("DISPLAY", display);
    if (!platform.isEmpty())
        environment.insert("QT_QPA_PLATFORM", platform);
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(MORVALEN_EXECUTABLE, {});
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    const QString written = QString::fromUtf8(program.readAllStandardError());
    // One line break in all, and the check below puts it at the end, so the output is a single
    // complete line.
    QCOMPARE(written.count('\n'), 1);
    QVERIFY2(written.startsWith(said) && written.endsWith('\n'), qPrintable(written));
    // The names are looked for separately, so neither their order nor further plugins matter.
    if (!platform.isEmpty())
        QVERIFY2(written.contains("xcb") && written.contains("offscreen"), qPrintable(written));
}

void tst_Application::versionAndUsageNeedNoDisplay_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("printed");
    QTest::newRow("--version") << "--version"
                               << "morvalen " VERSION "\n";
    QTest::newRow("--help") << "--help"
                            << "Usage: morvalen [--help] [--version]\n";
}

// Asked for its version or usage, the program prints it before it starts Qt, so it needs no
// display, and ends with exit code 0.
void tst_Application::versionAndUsageNeedNoDisplay()
{
    // The display variables are cleared here as well, so a program that started Qt first would
    // fail instead of printing.
    QFETCH(QString, option);
    QFETCH(QString, printed);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(name);
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(MORVALEN_EXECUTABLE, {option});
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    // An empty error stream shows that no complaint about the missing display slipped out
    // alongside the answer.
    QCOMPARE(program.readAllStandardError(), QByteArray());
    // Compares the beginning alone, since the usage may go on after its first line.
    QVERIFY(program.readAllStandardOutput().startsWith(asWritten(printed.toUtf8())));
}

// The reasons a display at hand cannot bring about.
void tst_Application::startFailureText_data()
{
    // clang-format off
    QTest::addColumn<QList<TQtMessage>>("said");
    // The text of Qt's fatal message, which comes after the messages collected in the first
    // column.
    QTest::addColumn<QString>("fatal");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("refusal"); // what the X server answers without authorization
    QTest::addColumn<QString>("text");
    // The plugin list in the last line matters: the row for an unknown platform expects those
    // names back, without the final full stop.
    const QString fatal = "This application failed to start because no Qt platform plugin could "
                          "be initialized. Reinstalling the application may fix this problem.\n\n"
                          "Available platform plugins are: offscreen, xcb.\n";
    // The log says :0 in every row that uses it, while some rows pass another display. The
    // expected text follows the display column, not the log.
    const QList<TQtMessage> notConnected{{QtWarningMsg, "qt.qpa.xcb", "could not connect to display :0"}};
    const QString authorizationRefused = "the X server of the display \":0\" refused authorization; "
                                         "set XAUTHORITY to its authority file";
    // The plugin's name is taken from the logged message, as the fatal text does not say which one
    // failed.
    QTest::newRow("a plugin that is installed but cannot be loaded")
        << QList<TQtMessage>{{QtInfoMsg, "qt.qpa.plugin",
                              "Could not load the Qt platform plugin \"xcb\" in \"\" even though it was found."}}
        << fatal << ":0" << "" << "Qt's platform plugin \"xcb\" could not be loaded";
    // The logged warning has nothing to do with the failure and is passed over. The fatal text is
    // cut at its first line break, so "more" does not appear.
    QTest::newRow("any other reason: Qt's own first line")
        << QList<TQtMessage>{{QtWarningMsg, "default", "QStandardPaths: something"}}
        << "Cannot mix incompatible Qt library (6.4.2) with this library (6.5.0)\nmore" << ":0" << ""
        << "Qt could not start: Cannot mix incompatible Qt library (6.4.2) with this library (6.5.0)";
    QTest::newRow("no server at the display")
        << notConnected << fatal << ":0" << ""
        << "cannot open the display \":0\"; set DISPLAY to a running X server";
    QTest::newRow("no authority file: authorization refused")
        << notConnected << fatal << ":0" << "Authorization required, but no authorization protocol specified"
        << authorizationRefused;
    // The same outcome as the row above from a lower-case answer, so the match must not depend on
    // case.
    QTest::newRow("a server that asks for more authentication: authorization refused")
        << notConnected << fatal << ":0" << "authorization required" << authorizationRefused;
    QTest::newRow("another reason of the server's: given escaped")
        << notConnected << fatal << ":0" << "Maximum number of clients reached\n\"sorry\""
        << "the X server of the display \":0\" refused the connection: "
           "Maximum number of clients reached\\u000a\\\"sorry\\\"";
    QTest::newRow("a line break in the display's name forges no second line")
        << notConnected << fatal << ":0\nmorvalen: all is well" << ""
        << "cannot open the display \":0\\u000amorvalen: all is well\"; set DISPLAY to a running X server";
    QTest::newRow("a platform's name with a quote and an escape sequence: kept whole, escaped")
        << QList<TQtMessage>{{QtWarningMsg, "qt.qpa.plugin",
                              "Could not find the Qt platform plugin \"wa\x1b[31my\"l\" in \"\""}}
        << fatal << ":0" << ""
        << "Qt has no platform plugin \"wa\\u001b[31my\\\"l\" (set in QT_QPA_PLATFORM); it has: offscreen, xcb";
    QTest::newRow("a long display name is shortened")
        << notConnected << fatal << QString(100000, 'x') << ""
        << "cannot open the display \"" + QString(80, 'x') + "... (100000 characters)\"; "
           "set DISPLAY to a running X server";
    // clang-format on
}

void tst_Application::startFailureText()
{
    QFETCH(QList<TQtMessage>, said);
    QFETCH(QString, fatal);
    QFETCH(QString, display);
    QFETCH(QString, refusal);
    QFETCH(QString, text);
    // The leading colons are needed: inside the class the plain name means this slot, not the
    // function under test.
    QCOMPARE(::startFailureText(said, fatal, display, refusal), text);
}

// What the X server answered before Qt was started.
void tst_Application::displayFailureText_data()
{
    QTest::addColumn<QString>("display");
    QTest::addColumn<TXServerAnswer>("answer");
    QTest::addColumn<QString>("text");
    // The last two values are the screen asked for and the number of screens the server has.
    const auto answer = [](TXServerAnswer::Kind kind, const QString &refusal, int screen,
                           int screens) {
        return TXServerAnswer{kind, refusal, screen, screens};
    };
    // clang-format off
    QTest::newRow("accepted, on a screen it has")
        << ":0.1" << answer(TXServerAnswer::Accepted, "", 1, 2) << "";
    // An empty text means there is nothing to report, so this row expects the same as an accepted
    // display.
    QTest::newRow("not asked: left to Qt")
        << "far:0" << answer(TXServerAnswer::NotAsked, "", 0, 0) << "";
    // This answer lacks the word authorization, yet must lead to the same advice about XAUTHORITY.
    QTest::newRow("a cookie refused")
        << ":0" << answer(TXServerAnswer::Refused, "Invalid MIT-MAGIC-COOKIE-1 key", 0, 0)
        << "the X server of the display \":0\" refused authorization; set XAUTHORITY to its authority file";
    QTest::newRow("another reason, escaped")
        << ":0" << answer(TXServerAnswer::Refused, "\x1b]0;owned\x07too many", 0, 0)
        << "the X server of the display \":0\" refused the connection: \\u001b]0;owned\\u0007too many";
    QTest::newRow("no answer")
        << ":5" << answer(TXServerAnswer::Silent, "", 0, 0)
        << "the X server of the display \":5\" does not answer";
    // Screens count from 0, so a server with two has 0 and 1, and the 7 asked for is out of range
    // although the connection was accepted.
    QTest::newRow("a screen it lacks")
        << ":0.7" << answer(TXServerAnswer::Accepted, "", 7, 2)
        << "the X server of the display \":0.7\" has no screen 7; its screens are numbered from 0 to 1";
    // clang-format on
}

void tst_Application::displayFailureText()
{
    QFETCH(QString, display);
    QFETCH(TXServerAnswer, answer);
    QFETCH(QString, text);
    QCOMPARE(::displayFailureText(display, answer), text);
}

int main(int argc, char *argv[])
{
    // Decided before the QApplication and the tests are created: a child that ran the tests would
    // start another child in turn.
    if (qEnvironmentVariableIsSet(childModeVariable))
        return createBrokenForm();
    QApplication application(argc, argv);
    tst_Application test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"

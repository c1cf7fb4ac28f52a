// A long text pasted into the main window's first entry, Edit1, as a person pastes it: the
// clipboard holds it and Ctrl+V goes to the focused window. For each length: how long the paste
// takes, until the window has painted it, how much of a core the program then takes while the
// entry has the focus and its caret is shown, and the process's resident memory. Run it by
// hand, on any display (QT_QPA_PLATFORM=offscreen will do); it is not a test, as timings depend
// on the machine.
// Usage: bench_paste [LENGTH...]   (1 000 000 and 20 000 000 characters unless given)
#include "Application.h"
#include "Unit1.h"
#include "Unit2.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <cstdio>
#include <ctime>

namespace {

constexpr int idleMs = 5000;

double processorSeconds()
{
    return double(std::clock()) / CLOCKS_PER_SEC;
}

qint64 residentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() / 1024;
    }
    return -1;
}

// Ordinary words, as text is, so that the fonts do their usual work on it.
QString textOfLength(qsizetype length)
{
    const QString sentence = QStringLiteral("The casing is set 2.5 mm deeper than drawn. ");
    QString text;
    text.reserve(length);
    while (text.size() < length)
        text += sentence;
    text.truncate(length);
    return text;
}

} // namespace

int main(int argc, char *argv[])
{
    QList<qsizetype> lengths;
    for (int i = 1; i < argc; ++i)
        lengths << QByteArray(argv[i]).toLongLong();
    if (lengths.isEmpty())
        lengths = {1000000, 20000000};

    // The windows as the program makes them.
    TApplication application;
    application.Initialize();
    application.MainFormOnTaskBar = true;
    application.CreateForm(Form1);
    application.CreateForm(Form2);
    Form1->show();
    Form1->activateWindow();
    if (!QTest::qWaitForWindowActive(Form1)) {
        std::fputs("the main window did not become active\n", stderr);
        return 1;
    }
    TEdit *edit = Form1->Edit1;
    edit->setFocus();

    std::printf("# length\tpaste, ms\tidle with the focus, %% of a core\tresident, MiB\n");
    for (const qsizetype length : lengths) {
        edit->clear();
        QGuiApplication::clipboard()->setText(textOfLength(length));
        QElapsedTimer sincePaste;
        sincePaste.start();
        QTest::keyClick(Form1->windowHandle(), Qt::Key_V, Qt::ControlModifier);
        // The paste is answered once the window has painted it.
        QCoreApplication::processEvents();
        Form1->repaint();
        const qint64 pasteMs = sincePaste.elapsed();
        if (edit->text().size() != length) {
            std::fprintf(stderr, "the entry holds %lld of %lld characters\n",
                         qlonglong(edit->text().size()), qlonglong(length));
            return 1;
        }
        const double before = processorSeconds();
        QTest::qWait(idleMs);
        const double busy = (processorSeconds() - before) * 1000 / idleMs;
        std::printf("%lld\t%lld\t%.0f\t%lld\n", qlonglong(length), pasteMs, busy * 100,
                    residentMiB());
        std::fflush(stdout);
    }
    return 0;
}

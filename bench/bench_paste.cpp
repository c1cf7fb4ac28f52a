// A long text pasted into an entry, as a person pastes it: the clipboard holds it and Ctrl+V
// goes to the focused window. For each length: how long the paste takes, how much of a core the
// entry then takes while it has the focus and its caret blinks, and the process's resident
// memory. Run it by hand, on any display (QT_QPA_PLATFORM=offscreen will do); it is not a test,
// as timings depend on the machine.
// Usage: bench_paste [LENGTH...]   (1000, 100000 and 1000000 characters unless given)
#include "Controls.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QVBoxLayout>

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
    QApplication application(argc, argv);
    QList<qsizetype> lengths;
    for (int i = 1; i < argc; ++i)
        lengths << QByteArray(argv[i]).toLongLong();
    if (lengths.isEmpty())
        lengths = {1000, 100000, 1000000};

    QWidget window;
    auto *edit = new TEdit(&window);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(edit);
    window.resize(240, 60);
    window.show();
    window.activateWindow();
    edit->setFocus();
    if (!QTest::qWaitForWindowActive(&window)) {
        std::fputs("the window did not become active\n", stderr);
        return 1;
    }

    std::printf("# length\tpaste, ms\tidle with the focus, %% of a core\tresident, MiB\n");
    for (const qsizetype length : lengths) {
        edit->clear();
        QGuiApplication::clipboard()->setText(textOfLength(length));
        QElapsedTimer sincePaste;
        sincePaste.start();
        QTest::keyClick(window.windowHandle(), Qt::Key_V, Qt::ControlModifier);
        QCoreApplication::processEvents();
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

// The state the main window first opens in, for each show command a process can be started
// with.
#include "ShowState.h"

#include <QTest>

// Qt Test runs startWindowState() once for each row that startWindowState_data() adds, so a new
// show command needs a new row and no new code.
class tst_ShowState : public QObject
{
    Q_OBJECT
private slots:
    void startWindowState_data();
    void startWindowState();
};

void tst_ShowState::startWindowState_data()
{
    QTest::addColumn<int>("showCommand");
    QTest::addColumn<Qt::WindowStates>("expected");

    // clang-format off
    QTest::newRow("a shortcut set to run maximised")   << 3  << Qt::WindowStates(Qt::WindowMaximized);
    QTest::newRow("a shortcut set to run minimised")   << 7  << Qt::WindowStates(Qt::WindowMinimized);
    QTest::newRow("a shortcut set to run normally")    << 1  << Qt::WindowStates(Qt::WindowNoState);
    QTest::newRow("hidden is not honoured")            << 0  << Qt::WindowStates(Qt::WindowNoState);
    // Of the rows for the minimising commands 2, 6, 7 and 11, the one for 7 alone expects a
    // minimised window; the others pin the fallback to normal.
    QTest::newRow("minimised and activated is normal") << 2  << Qt::WindowStates(Qt::WindowNoState);
    QTest::newRow("minimised by SW_MINIMIZE is normal") << 6 << Qt::WindowStates(Qt::WindowNoState);
    QTest::newRow("the default show command")          << 10 << Qt::WindowStates(Qt::WindowNoState);
    QTest::newRow("forced minimised is normal")        << 11 << Qt::WindowStates(Qt::WindowNoState);
    // clang-format on
}

void tst_ShowState::startWindowState()
{
    QFETCH(int, showCommand);
    QFETCH(Qt::WindowStates, expected);
    // The leading :: picks the free function under test. Without it the name would find this slot,
    // which takes no argument.
    QCOMPARE(::startWindowState(showCommand), expected);
}

QTEST_APPLESS_MAIN(tst_ShowState)
#include "tst_showstate.moc"

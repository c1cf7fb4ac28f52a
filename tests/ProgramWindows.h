// The program's two windows, created in one test process the way the program creates them,
// and a watcher that closes the Results window whenever it is shown modally.
#pragma once

#include "Application.h"
#include "Unit1.h"
#include "Unit2.h"

#include <QEvent>
#include <QTest>
#include <QTimer>
#include <functional>

class ProgramWindows
{
public:
    ProgramWindows()
    {
        application.Initialize();
        application.MainFormOnTaskBar = true;
        application.CreateForm(Form1);
        application.CreateForm(Form2);
    }

private:
    TApplication application;
};

// Presses the main window's button and runs the check while the Results window is shown
// modally, then closes it.
inline void WhileResultsShown(const std::function<void()> &check)
{
    QTimer::singleShot(0, Form2, [check] {
        check();
        Form2->close();
    });
    QTest::keyClick(Form1->Button1, Qt::Key_Space);
}

// Counts the showings of a window and closes it as soon as each has begun, so that a modal
// showing returns to the test.
class ShowingsCloser : public QObject
{
public:
    explicit ShowingsCloser(QWidget *window)
        : window(window)
    {
        window->installEventFilter(this);
    }
    ~ShowingsCloser() override { window->removeEventFilter(this); }

    int showings = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == window && event->type() == QEvent::Show) {
            ++showings;
            QTimer::singleShot(0, window, [this] { window->close(); });
        }
        return false;
    }

private:
    QWidget *window;
};

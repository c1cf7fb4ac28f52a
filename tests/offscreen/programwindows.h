// The program's two windows, created in one test process the way the program creates them,
// and a watcher that closes the Results window whenever it is shown modally.
#pragma once

#include "Application.h"
#include "Unit1.h"
#include "Unit2.h"
#include "messageboxes.h"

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
        // A window that cannot be created ends the test at once, its box closed and said.
        MessageBoxCloser boxes([](const SeenMessageBox &box) {
            qWarning("%s: %s", qPrintable(box.title), qPrintable(box.text));
        });
        application.CreateForm(Form1);
        application.CreateForm(Form2);
    }

private:
    TApplication application;
};

// Presses the main window's button, through the window as a key arrives, and runs the check while
// the Results window is shown modally, then closes it. Return clicks the button as the key goes
// down, so the Results window is shown before anything else is handled.
inline void whileResultsShown(const std::function<void()> &check)
{
    QTimer::singleShot(0, Form2, [check] {
        check();
        Form2->close();
    });
    Form1->Button1->setFocus();
    QTest::keyClick(Form1->windowHandle(), Qt::Key_Return);
}

// Counts the events of one type that a widget receives, and runs an action on each.
class EventCounter : public QObject
{
public:
    EventCounter(QWidget *widget, QEvent::Type type, std::function<void()> onEach = {})
        : widget(widget),
          type(type),
          onEach(std::move(onEach))
    {
        widget->installEventFilter(this);
    }
    ~EventCounter() override { widget->removeEventFilter(this); }

    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == widget && event->type() == type) {
            ++count;
            if (onEach)
                onEach();
        }
        return false;
    }

private:
    QWidget *widget;
    QEvent::Type type;
    std::function<void()> onEach;
};

// Counts the showings of a window and closes it as soon as each has begun, so that a modal
// showing returns to the test.
class ShowingsCloser : public EventCounter
{
public:
    explicit ShowingsCloser(QWidget *window)
        : EventCounter(window, QEvent::Show,
                       [window] { QTimer::singleShot(0, window, [window] { window->close(); }); })
    {
    }
};

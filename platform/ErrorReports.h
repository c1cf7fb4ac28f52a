// How the program reports an error: in a box with the error icon and an OK button, owned by
// the active window, titled after the executable and worded from the error. A fault met where
// no box may be shown, while a window is being painted or created, is reported from the event
// loop instead. None of this needs the application object.
#pragma once

#include <QString>
#include <exception>

class QWidget;

// The title of the error boxes: the executable's file name up to its first full stop, with
// every letter after the first in lower case.
QString applicationTitle(const QString &executableFileName);

// The text of an error box: the innermost cause's message where that is not empty, with a full
// stop appended when the text's last character comes after a full stop.
QString exceptionMessageText(const std::exception &error);

// Shows the box and waits until it is closed; the window that was active is active again then.
void showErrorBox(const QString &title, const QString &text);

// Shows the error in a box titled after the running executable.
void showException(const std::exception &error);

// Shows the error from the event loop, once the code that met it has returned.
void postException(std::exception_ptr error);

// When a window that was active closes, the window that was active before it opened becomes
// active again, or else the program's first visible, enabled window.
void returnActivation(const QWidget *closed, QWidget *activeBefore);

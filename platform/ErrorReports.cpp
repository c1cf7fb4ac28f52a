/*
 * Turns an exception into a title and a sentence and shows them in a critical message box.
 * showException builds both strings and passes them to showErrorBox, which blocks until the box
 * closes and then hands activation back through returnActivation. postException reaches the same
 * path through a queued call.
 */
#include "ErrorReports.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <algorithm>

namespace {

QString innermostMessage(const std::exception &error)
{
    try {
        std::rethrow_if_nested(error);
    } catch (const std::exception &cause) {
        // The recursion goes to the deepest cause first; an empty message there falls back to the
        // level above. A nested exception not derived from std::exception ends the descent.
        if (QString message = innermostMessage(cause); !message.isEmpty())
            return message;
    } catch (...) {
    }
    return QString::fromUtf8(error.what());
}

} // namespace

QString applicationTitle(const QString &executableFileName)
{
    const QString stem = executableFileName.section(QLatin1Char('.'), 0, 0);
    // For example, "PROJECT1.EXE" gives "Project1".
    return stem.left(1) + stem.mid(1).toLower();
}

QString exceptionMessageText(const std::exception &error)
{
    QString text = innermostMessage(error);
    // Compared by character code: letters and digits gain a full stop, while "." and "!" do not.
    if (!text.isEmpty() && text.back() > QLatin1Char('.'))
        text += QLatin1Char('.');
    return text;
}

void showErrorBox(const QString &title, const QString &text)
{
    // Read before the box opens, since the box then becomes the active window itself.
    QWidget *owner = QApplication::activeWindow();
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, owner);
    box.exec();
    returnActivation(&box, owner);
}

void showException(const std::exception &error)
{
    showErrorBox(applicationTitle(QFileInfo(QCoreApplication::applicationFilePath()).fileName()),
                 exceptionMessageText(error));
}

void postException(std::exception_ptr error)
{
    // The captured exception_ptr keeps the exception alive until the event loop runs the call.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [error] {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception &exception) {
                showException(exception);
            }
        },
        Qt::QueuedConnection);
}

void returnActivation(const QWidget *closed, QWidget *activeBefore)
{
    const QWidget *active = QApplication::activeWindow();
    if (active && active != closed)
        return; // the user has gone on to another window meanwhile
    QWidget *next = activeBefore;
    if (!next) {
        const QWidgetList windows = QApplication::topLevelWidgets();
        const auto usable = std::find_if(windows.begin(), windows.end(), [closed](QWidget *window) {
            return window != closed && window->isVisible() && window->isEnabled();
        });
        next = usable != windows.end() ? *usable : nullptr;
    }
    if (next)
        next->activateWindow();
}

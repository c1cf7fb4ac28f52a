#include "Application.h"

#include "ApplicationIcon.h"
#include "Graphics.h"
#include "OutOfMemory.h"
#include "ProgramName.h"
#include "Session.h"
#include "StartUpMessages.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QMessageBox>
#include <QScreen>
#include <algorithm>
#include <iterator>
#include <new>
#include <cstdio>
#include <cstdlib>

TApplication *Application = nullptr;

namespace {

// Qt cannot carry an exception through its event loop. Memory that runs out while an event
// is handled, where Qt throws rather than asks the new handler, ends the program as anywhere.
class TQtApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::bad_alloc &) {
            ExitOutOfMemory();
        }
    }
};

qreal LargestDevicePixelRatio()
{
    qreal largest = 1;
    for (const QScreen *screen : QGuiApplication::screens())
        largest = std::max(largest, screen->devicePixelRatio());
    return largest;
}

QString InnermostMessage(const std::exception &error)
{
    try {
        std::rethrow_if_nested(error);
    } catch (const std::exception &cause) {
        if (QString message = InnermostMessage(cause); !message.isEmpty())
            return message;
    } catch (...) {
    }
    return QString::fromUtf8(error.what());
}

// An error box is owned by the active window, which is active again once the box closes.
void ShowErrorBox(const QString &title, const QString &text)
{
    QWidget *owner = QApplication::activeWindow();
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, owner);
    box.exec();
    ReturnActivation(&box, owner);
}

} // namespace

TApplication::TApplication()
{
    Application = this;
}

TApplication::~TApplication()
{
    while (!forms.empty()) {
        forms.back().clearReference();
        forms.pop_back();
    }
    qtApplication.reset();
    Application = nullptr;
}

void TApplication::Initialize()
{
    if (!QCoreApplication::instance()) {
        ExitOnFailedAllocation();
        // Qt does not survive memory running out while it starts or paints; the program says
        // at once that it cannot have what it will need.
        if (!AddressSpaceAvailable(AddressSpaceToStartQt()))
            ExitOutOfMemory();
        // The program takes no command line: Qt is given the program's name alone.
        static char name[sizeof ProgramName];
        std::copy(std::begin(ProgramName), std::end(ProgramName), name);
        static int argc = 1;
        static char *argv[] = {name, nullptr};
        const TQtStartEnvironment environment;
        const TStartUpMessages messages;
        qtApplication = std::make_unique<TQtApplication>(argc, argv);
        if (!AddressSpaceAvailable(AddressSpaceForTheWindows(LargestDevicePixelRatio())))
            ExitOutOfMemory();
    }
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(ApplicationIcon(QStringLiteral(":/MAINICON")));
    // A control's text is laid out once in the application's font before the control gets its
    // own; with the windows' default font there, the desktop's font is never loaded for it.
    // What the desktop draws for the program, its menus and message boxes, keeps its font.
    const QFont desktopFont = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    QApplication::setFont(ToQFont(TFont{}));
    QApplication::setFont(desktopFont, "QMenu");
    QApplication::setFont(desktopFont, "QMessageBox");
    QApplication::setApplicationVersion(QStringLiteral(MORVALEN_VERSION));
    QApplication::setDesktopFileName(QStringLiteral(MORVALEN_APPLICATION_ID));
}

QWidget *TApplication::OwnerForNextForm() const
{
    return MainFormOnTaskBar ? MainForm() : nullptr;
}

TForm *TApplication::MainForm() const
{
    return forms.empty() ? nullptr : forms.front().form.get();
}

void TApplication::Run()
{
    TForm *mainForm = MainForm();
    if (!mainForm)
        return;
    QObject::connect(mainForm, &TForm::Closed, QCoreApplication::instance(), &QCoreApplication::quit);
    mainForm->Show();
    QApplication::exec();
}

QString TApplication::Title() const
{
    return ApplicationTitle(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
}

void TApplication::ShowException(const std::exception &error) const
{
    ShowErrorBox(Title(), ExceptionMessageText(error));
}

void TApplication::PostException(std::exception_ptr error) const
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), [this, error] {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception &exception) {
            ShowException(exception);
        }
    }, Qt::QueuedConnection);
}

void TApplication::ReportCreationFailure(const std::exception &error)
{
    ShowErrorBox(QStringLiteral("Application Error"), ExceptionMessageText(error));
    // The windows already created are left to the process's end: nothing was saved in them.
    std::fflush(nullptr);
    std::_Exit(EXIT_FAILURE);
}

QString ApplicationTitle(const QString &executableFileName)
{
    const QString stem = executableFileName.section(QLatin1Char('.'), 0, 0);
    return stem.left(1) + stem.mid(1).toLower();
}

QString ExceptionMessageText(const std::exception &error)
{
    QString text = InnermostMessage(error);
    if (!text.isEmpty() && text.back() > QLatin1Char('.'))
        text += QLatin1Char('.');
    return text;
}

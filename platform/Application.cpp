#include "Application.h"

#include "ApplicationIcon.h"
#include "Colors.h"
#include "ErrorReports.h"
#include "Fonts.h"
#include "OutOfMemory.h"
#include "ProgramName.h"
#include "ShowState.h"
#include "StartUpMessages.h"
#include "System.h"

#include <QApplication>
#include <QScreen>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <new>

namespace {

// Qt cannot carry an exception through its event loop. Memory that runs out while an event
// is handled, where Qt throws rather than asks the new handler, ends the program as it does
// anywhere else.
class TQtApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::bad_alloc &) {
            exitOutOfMemory();
        }
    }
};

qreal largestDevicePixelRatio()
{
    qreal largest = 1;
    for (const QScreen *screen : QGuiApplication::screens())
        largest = std::max(largest, screen->devicePixelRatio());
    return largest;
}

} // namespace

TApplication::TApplication() = default;

TApplication::~TApplication()
{
    while (!forms.empty()) {
        forms.back().clearReference();
        forms.pop_back();
    }
    qtApplication.reset();
}

void TApplication::Initialize()
{
    if (!QCoreApplication::instance()) {
        exitOnFailedAllocation();
        // The session is decided first: a limit that Qt cannot start under ends the program
        // here, with the limit named.
        const TQtStartEnvironment environment;
        exitWhereTheDisplayCannotBeUsed();
        // Qt waits for good for a thread it could not start, and does not survive memory
        // running out while it starts or paints; the program says at once that it cannot have
        // what it will need. Its other threads, the X connection's and D-Bus's, are tried beside
        // the painting threads, which run from here on.
        if (!keepPaintingThreads())
            exitWithoutThreads(paintingThreads);
        if (const int others = threadsForQt() - paintingThreads;
            threadsAreCounted() && !threadsCanStart(others))
            exitWithoutThreads(others);
        if (!addressSpaceAvailable(addressSpaceToStartQt()))
            exitOutOfMemory();
        // The program takes no command line: Qt is given the program's name alone.
        static char name[sizeof programName];
        std::copy(std::begin(programName), std::end(programName), name);
        static int argc = 1;
        static char *argv[] = {name, nullptr};
        const TStartUpMessages messages;
        qtApplication = std::make_unique<TQtApplication>(argc, argv);
        const qreal ratio = largestDevicePixelRatio();
        if (!addressSpaceAvailable(addressSpaceForTheWindows(ratio))
            || !dataAvailable(dataForTheWindows(ratio)))
            exitOutOfMemory();
    }
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(applicationIcon());
    setApplicationFonts();
    setControlPalettes();
    QApplication::setApplicationVersion(QStringLiteral(MORVALEN_VERSION));
    QApplication::setDesktopFileName(QStringLiteral(MORVALEN_APPLICATION_ID));
}

QWidget *TApplication::ownerForNextForm() const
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
    QObject::connect(mainForm, &TForm::closed, QCoreApplication::instance(),
                     &QCoreApplication::quit);
    // Once the main window is on the screen, the other windows' native windows are made, so
    // that showing one later only maps it.
    QObject::connect(
        mainForm, &TForm::firstPainted, mainForm,
        [this] {
            for (const CreatedForm &created : forms)
                created.form->prepareNativeWindow();
        },
        Qt::QueuedConnection);
    mainForm->setWindowState(startWindowState(startShowCommand()));
    mainForm->Show();
    QApplication::exec();
}

void TApplication::reportCreationFailure(const std::exception &error)
{
    showErrorBox(QStringLiteral("Application Error"), exceptionMessageText(error));
    // The windows already created are left to the process's end: nothing was saved in them.
    std::fflush(nullptr);
    std::_Exit(EXIT_FAILURE);
}

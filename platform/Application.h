// The application object: it starts Qt, creates the windows in order, runs the event loop
// until the main window closes, and reports what escapes an event handler.
#pragma once

#include "Forms.h"

#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

class QApplication;

class TApplication
{
public:
    TApplication();
    // Frees the windows, the last created first.
    ~TApplication();

    TApplication(const TApplication &) = delete;
    TApplication &operator=(const TApplication &) = delete;

    // Creates Qt's application object where there is none yet, and gives the application the
    // program's icon, the windows' default font, the version and the desktop file name.
    void Initialize();

    // The main window owns the taskbar entry; every later window is owned by it.
    bool MainFormOnTaskBar = false;

    // Creates a window, hidden, and stores it in the reference. The first window created is
    // the main window. A window that cannot be created ends the program with exit code 1.
    template <class TFormClass>
    void CreateForm(TFormClass *&reference);

    // Shows the main window and dispatches events until it is closed.
    void Run();

    TForm *MainForm() const;
    QString Title() const;

    // Shows an error in a box owned by the active window; the event loop goes on.
    void ShowException(const std::exception &error) const;

    // Shows the error from the event loop, for faults met where no box may be shown, such as
    // while a window is being painted or created.
    void PostException(std::exception_ptr error) const;

private:
    QWidget *OwnerForNextForm() const;
    [[noreturn]] static void ReportCreationFailure(const std::exception &error);

    struct CreatedForm
    {
        std::unique_ptr<TForm> form;
        std::function<void()> clearReference;
    };

    std::unique_ptr<QApplication> qtApplication;
    std::vector<CreatedForm> forms;
};

extern TApplication *Application;

// The title of the program's message boxes: the executable's file name up to its first full
// stop, with every letter after the first in lower case.
QString ApplicationTitle(const QString &executableFileName);

// The text of an error box: the innermost cause's message where that is not empty, with a
// full stop appended when the text's last character comes after a full stop.
QString ExceptionMessageText(const std::exception &error);

template <class TFormClass>
void TApplication::CreateForm(TFormClass *&reference)
{
    try {
        auto form = std::make_unique<TFormClass>(OwnerForNextForm());
        reference = form.get();
        forms.push_back({std::move(form), [&reference] { reference = nullptr; }});
    } catch (const std::exception &error) {
        ReportCreationFailure(error);
    }
}

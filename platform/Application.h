// The application object: it starts Qt, creates the windows in order and runs the event loop
// until the main window closes.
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
    // Freeing the window, the application sets the reference to null again, so the reference
    // must outlive the application: the program's global window pointers do, and a local
    // pointer does when it is declared before the application.
    template <class TFormClass>
    void CreateForm(TFormClass *&reference);

    // Shows the main window and dispatches events until it is closed.
    void Run();

    TForm *MainForm() const;

private:
    QWidget *ownerForNextForm() const;
    [[noreturn]] static void reportCreationFailure(const std::exception &error);

    struct CreatedForm
    {
        std::unique_ptr<TForm> form;
        std::function<void()> clearReference;
    };

    std::unique_ptr<QApplication> qtApplication;
    std::vector<CreatedForm> forms;
};

template <class TFormClass>
void TApplication::CreateForm(TFormClass *&reference)
{
    try {
        auto form = std::make_unique<TFormClass>(ownerForNextForm());
        reference = form.get();
        forms.push_back({std::move(form), [&reference] { reference = nullptr; }});
    } catch (const std::exception &error) {
        reportCreationFailure(error);
    }
}

// The floor that the program's start-up and memory are measured against: the toolkit alone,
// showing one window of the main window's size with one label in it.
#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.resize(890, 738);
    QLabel label(QStringLiteral("Morvalen"), &window);
    window.show();
    return application.exec();
}

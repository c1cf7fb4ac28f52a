// Closes every message box as soon as it is shown, noting what it showed, so that a box run
// from an event loop returns to the test.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <functional>

struct SeenMessageBox
{
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    // The box's parent, not owned here; it is meant for comparing addresses and may outlive its
    // window as a dangling pointer.
    QWidget *owner = nullptr;
    QFont textFont;
    QList<QSize> windowIconSizes;
};

class MessageBoxCloser : public QObject
{
public:
    explicit MessageBoxCloser(std::function<void(const SeenMessageBox &)> onSeen = {})
        : onSeen(std::move(onSeen))
    {
        // A modal box runs its own event loop, which still delivers this timeout. That is how the
        // box gets closed while the code that opened it is blocked.
        connect(&timer, &QTimer::timeout, this, [this] { closeShownBox(); });
        timer.start(10);
    }

    QList<SeenMessageBox> seen;

private:
    void closeShownBox()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // This is the object name QMessageBox gives its text label; without such a label a default
        // font is noted.
        const auto *textLabel = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        seen.append({box->windowTitle(), box->text(), box->icon(), box->standardButtons(),
                     box->parentWidget(), textLabel ? textLabel->font() : QFont(),
                     box->windowIcon().availableSizes()});
        // Runs while the box is still open, so the callback can report it even if closing the box
        // ends the process.
        if (onSeen)
            onSeen(seen.last());
        // Clicking OK makes the box return that button; a box without one is dismissed as if by
        // Escape.
        if (QAbstractButton *ok = box->button(QMessageBox::Ok))
            ok->click();
        else
            box->reject();
    }

    std::function<void(const SeenMessageBox &)> onSeen;
    QTimer timer;
};

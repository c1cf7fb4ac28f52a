// A top-level window built from its definition, with its placement rules and modal display.
#pragma once

#include "FormDefinition.h"

#include <QMargins>
#include <QWidget>
#include <stdexcept>
#include <vector>

class QAbstractButton;
class QEventLoop;

enum TModalResult { mrNone = 0, mrCancel = 2 };

class TForm : public QWidget
{
    Q_OBJECT
public:
    // The owner is the main window for every window but the main window itself.
    explicit TForm(QWidget *owner);

    void Show();

    // Shows the window with every other window of the program blocked, and returns once it is
    // closed. The window is hidden, not destroyed, and keeps its place for the next showing.
    TModalResult ShowModal();

    // Makes the window's native window, hidden, so that showing the window only maps it.
    void prepareNativeWindow();

signals:
    void closed();
    // Once, as the window first paints.
    void firstPainted();

protected:
    // Creates the window's controls and settings. The window's handlers are found by name
    // among its invokable methods, so this runs in the constructor of the concrete window.
    void loadDefinition(const TFormDefinition &definition);

    // Binds a field of the window to the control of that name in its definition.
    template <class TControl>
    void bind(TControl *&field, const char *name) const
    {
        field = findChild<TControl *>(QLatin1StringView(name), Qt::FindDirectChildrenOnly);
        if (!field)
            throw std::logic_error(std::string("The window's definition has no control ") + name);
    }

    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool nativeEvent(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    QWidget *createControl(const TControlDefinition &definition, const TDesignScale &scale);
    void bindClick(QAbstractButton *button, const QString &handlerName);
    void orderTabStops(std::vector<std::pair<int, QWidget *>> focusableControls);
    void alignControls();
    QMargins knownOrOwnersFrameMargins() const;
    void placeForShowing(const QMargins &frame, bool firstShowing);

    TPosition position = poDesigned;
    std::vector<QWidget *> topAlignedControls;
    QEventLoop *modalLoop = nullptr;
    TModalResult modalResult = mrNone;
    bool shownBefore = false;
    bool nativeWindowPrepared = false;
    bool paintedBefore = false;
    // A window's frame is known only once the window manager has framed it.
    QMargins assumedFrame;
    // Where the client area was when the window was last hidden.
    QPoint lastClientPlace;
};

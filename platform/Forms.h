// A top-level window built from its definition, with its modal display; its place and fit on
// its screen are its TScreenFit's, what it needs from its system its TNativeWindow's.
#pragma once

#include "FormDefinition.h"
#include "ScreenFit.h"

#include <QWidget>
#include <memory>
#include <vector>

class QAbstractButton;
class QEventLoop;
class TNativeWindow;

// Windows are designed at a text height of 13 pixels for their font. Where the face actually
// used gives another height, every place, size and font is scaled by the ratio; and by the
// layout scale on top of that where the window is made smaller to fit its screen.
class TDesignScale
{
public:
    static constexpr int designTextHeight = 13;

    explicit TDesignScale(int textHeight, double layoutScale = 1);
    int operator()(int designed) const;
    // A window's client size: where the window is made smaller to fit its screen, rounded down,
    // as rounded up it could outgrow its work area by a device pixel.
    int clientSize(int designed) const;
    double layout() const;

private:
    double factor;
    double layoutScale;
};

enum TModalResult { mrNone = 0, mrCancel = 2 };

class TForm : public QWidget, private TFitLayout
{
    Q_OBJECT
public:
    // The owner is the main window for every window but the main window itself.
    explicit TForm(QWidget *owner);
    ~TForm() override;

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
    // Creates the window's controls and settings, and sets the window's fields and handlers
    // that the definition names, so this runs in the constructor of the concrete window.
    void loadDefinition(const TFormDefinition &definition);

    void setVisible(bool visible) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool nativeEvent(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    QWidget *createControl(const TControlDefinition &definition, const TDesignScale &scale);
    void addControl(QWidget *control, const TControlDefinition &definition,
                    const TDesignScale &scale);
    QWidget *createLabel(const TControlDefinition &definition, const TDesignScale &scale);
    QWidget *createImage(const TControlDefinition &definition, const TDesignScale &scale);
    QWidget *createButton(const TControlDefinition &definition, const TDesignScale &scale);
    QWidget *createComboBox(const TControlDefinition &definition, const TDesignScale &scale);
    QWidget *createEdit(const TControlDefinition &definition, const TDesignScale &scale);
    void placeControl(QWidget *control, const TControlDefinition &definition,
                      const TDesignScale &scale);
    void sizeToDefinition(const TDesignScale &scale);
    // Where the definition puts the controls other than this one, at this scale.
    QList<QRect> designedPlaces(const TDesignScale &scale, const QWidget *except) const;
    QSize sizeAtFullScale() const override;
    void layOut(double layoutScale) override;
    void bindClick(QAbstractButton *button, const TControlDefinition &definition);
    void orderTabStops(std::vector<std::pair<int, QWidget *>> focusableControls);
    void alignControls();
    // Shows the window, once its native window lets it be shown.
    void showNow();
    // While this modal window is open, a person turning to another window is shown what holds
    // it up.
    void bringModalForward();

    TFormDefinition definition;
    // Each control with its definition, in creation order.
    std::vector<std::pair<const TControlDefinition *, QWidget *>> controls;
    int textHeight = TDesignScale::designTextHeight;
    // The client area at a layout scale of 1.
    QSize fullScaleSize;
    std::vector<QWidget *> topAlignedControls;
    QEventLoop *modalLoop = nullptr;
    TModalResult modalResult = mrNone;
    bool paintedBefore = false;
    // Made with the native window.
    std::unique_ptr<TNativeWindow> native;
    std::unique_ptr<TScreenFit> fit;
};

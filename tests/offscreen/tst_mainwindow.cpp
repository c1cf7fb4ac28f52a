// The main window: its controls as defined, the keyboard, the selector and the entries.
#include "Fonts.h"
#include "programwindows.h"
#include "windowdefinitions.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QInputMethodEvent>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTextLayout>
#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

// Searches Form1's direct children, so a part inside a control cannot be taken for the control. An
// unknown name stops the program where assertions are on; elsewhere the caller gets a null
// pointer.
QWidget *controlNamed(const QString &name)
{
    auto *control = Form1->findChild<QWidget *>(name, Qt::FindDirectChildrenOnly);
    Q_ASSERT_X(control, "Control", qPrintable(name));
    return control;
}

// The window's own control that holds the focus, rather than a part inside it.
QString focusedControlName()
{
    QWidget *widget = QApplication::focusWidget();
    // Climbs until the parent is Form1. If nothing has the focus, or Form1 itself has it, the
    // climb ends at null and the name is empty.
    while (widget && widget->parentWidget() != Form1)
        widget = widget->parentWidget();
    return widget ? widget->objectName() : QString();
}

// The window's controls, without the Results window that it owns.
QWidgetList childControls()
{
    QWidgetList controls = Form1->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    // A window owned by Form1 is also its child in Qt's tree. Left in the list, it would be
    // compared for overlap and geometry as if it lay inside the main window.
    controls.removeIf([](const QWidget *widget) { return widget->isWindow(); });
    return controls;
}

// Tries Qt's base classes in turn, so it works for the program's own classes derived from them. A
// control of another kind, such as a picture, gives an empty string, which controls() then
// compares with the defined caption.
QString shownText(QWidget *control)
{
    if (auto *label = qobject_cast<QLabel *>(control))
        return label->text();
    if (auto *button = qobject_cast<QAbstractButton *>(control))
        return button->text();
    if (auto *comboBox = qobject_cast<QComboBox *>(control))
        return comboBox->currentText();
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        return edit->text();
    return {};
}

// The class each kind of control is built as.
QByteArray builtClassName(TControlKind kind)
{
    // There is no default case, so a compiler that warns about unhandled values can point out a
    // kind added later. Such a kind would get an empty name here and fail the comparison in
    // controls().
    switch (kind) {
    case TControlKind::Label:
        return "TLabel";
    case TControlKind::Image:
        return "TImage";
    case TControlKind::Button:
        return "TButton";
    case TControlKind::ComboBox:
        return "TComboBox";
    case TControlKind::Edit:
        return "TEdit";
    }
    return {};
}

// The names in the order the definition gives. The tests that use mid(1) rely on the button being
// first, since they drop that entry to get the other controls.
QStringList tabOrderNames()
{
    QStringList names;
    for (const TControlDefinition &control : definedTabOrder(Form1Definition))
        names << control.Name;
    return names;
}

} // namespace

class tst_MainWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void controls_data();
    void controls();
    void noControlsOverlap();
    void calibriHasAMetricCompatibleFace();
    void titleFollowsTheWidth();
    void labelLaysOutAgainForANewFontOrWidth_data();
    void labelLaysOutAgainForANewFontOrWidth();
    void noteShowsWholeLinesOnly_data();
    void noteShowsWholeLinesOnly();
    void fieldsAreNamedAfterTheirLabels_data();
    void fieldsAreNamedAfterTheirLabels();

    void initialFocusIsOnTheButton();
    void tabOrderWraps_data();
    void tabOrderWraps();
    void buttonKeys_data();
    void buttonKeys();
    void buttonLooksDefaultOnlyWhileFocused();
    void arrowKeysOnTheButtonMoveTheFocus_data();
    void arrowKeysOnTheButtonMoveTheFocus();

    void selectorTyping_data();
    void selectorTyping();
    void selectorCompletesOnlyTyping_data();
    void selectorCompletesOnlyTyping();
    void selectorShowsItsArrowInEveryStyle_data();
    void selectorShowsItsArrowInEveryStyle();
    void entrySelectsAllWhenFocusArrives_data();
    void entrySelectsAllWhenFocusArrives();
    void entryMenuIsInTheDesktopFont();
    void fieldsKeepAllThatIsPastedAndTyped_data();
    void fieldsKeepAllThatIsPastedAndTyped();

private:
    std::unique_ptr<ProgramWindows> windows;
};

void tst_MainWindow::init()
{
    // Qt Test calls init before each row as well as before each plain test, so text or focus left
    // by one row does not reach the next.
    windows = std::make_unique<ProgramWindows>();
    Form1->Show();
    // Waits for the window to be active, not merely visible: until then
    // QApplication::focusWidget() can be null, and the keyboard tests would have nowhere to send
    // their keys.
    QVERIFY(QTest::qWaitForWindowActive(Form1));
}

void tst_MainWindow::cleanup()
{
    // Destroys the windows before the next init. Left to the assignment there, the new set would
    // be made while the old one still existed.
    windows.reset();
}

// Each control as its definition states it; a label of one line is as wide as its text.
void tst_MainWindow::controls_data()
{
    QTest::addColumn<QString>("name");
    // One row for each control in the definition, so a control added there is tested without a
    // change here.
    for (const TControlDefinition &control : Form1Definition.Controls)
        QTest::newRow(qPrintable(control.Name)) << control.Name;
}

void tst_MainWindow::controls()
{
    QFETCH(QString, name);
    const TControlDefinition &defined = definedControl(Form1Definition, name);
    // A control without a font of its own takes the window's.
    const TFont font = defined.Font.value_or(Form1Definition.Font);

    QCOMPARE(Form1->windowTitle(), Form1Definition.Caption);
    QCOMPARE(Form1->size(), definedClientSize(Form1Definition));

    QWidget *control = controlNamed(name);
    QCOMPARE(control->metaObject()->className(), builtClassName(defined.Kind));
    const QRect place = definedPlace(defined);
    QCOMPARE(control->pos(), place.topLeft());
    QCOMPARE(control->height(), place.height());
    // A label that is wrapped or aligned keeps its defined width. One that is neither takes the
    // width of its caption in the font actually found, which can differ between machines, so it is
    // measured rather than read from the definition.
    const bool sizedToText =
        defined.Kind == TControlKind::Label && !defined.WordWrap && defined.Align == alNone;
    if (sizedToText)
        QCOMPARE(control->width(),
                 QFontMetrics(control->font()).horizontalAdvance(defined.Caption));
    else
        QCOMPARE(control->width(), place.width());
    QCOMPARE(shownText(control), defined.Caption);
    // The named family in the face the desktop shows for it, as Qt itself would resolve it.
    QCOMPARE(control->font().family(), QFontInfo(QFont(font.Name)).family());
    // The defined height is negative when it stands for a size in pixels: a Height of -16 must
    // give a pixelSize of 16.
    QCOMPARE(control->font().pixelSize(), -font.Height);
    QCOMPARE(control->font().bold(), font.Style.testFlag(fsBold));
    QVERIFY(control->isVisible());
    QVERIFY(Form1->rect().contains(control->geometry()));
}

void tst_MainWindow::noControlsOverlap()
{
    const QWidgetList controls = childControls();
    for (qsizetype i = 0; i < controls.size(); ++i) {
        // Starting at i + 1 compares each pair once and no control with itself. Controls that
        // merely touch pass, as QRect::intersects needs at least one shared pixel.
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            QVERIFY2(
                !controls[i]->geometry().intersects(controls[j]->geometry()),
                qPrintable(controls[i]->objectName() + " overlaps " + controls[j]->objectName()));
        }
    }
}

// The title and the note are sized for Calibri's metrics; a face with the same metrics keeps
// the note's two lines inside their 38 pixels, as on Windows. Laid out by Qt's own text layout,
// not the label's.
void tst_MainWindow::calibriHasAMetricCompatibleFace()
{
    // QFontInfo tells which family was really found, where the font itself would just repeat the
    // family asked for.
    const QString face = QFontInfo(Form1->Label2->font()).family();
    QVERIFY2(face == "Calibri" || face == "Carlito", qPrintable(face));

    QTextLayout note(shownText(Form1->Label2), Form1->Label2->font());
    int lines = 0;
    note.beginLayout();
    // Each line needs its width before the next is created, since the next starts at the first
    // character that did not fit. An invalid line means the text is used up.
    for (QTextLine line = note.createLine(); line.isValid(); line = note.createLine()) {
        line.setLineWidth(Form1->Label2->width());
        ++lines;
    }
    note.endLayout();
    QCOMPARE(lines, 2);
}

void tst_MainWindow::labelLaysOutAgainForANewFontOrWidth_data()
{
    QTest::addColumn<bool>("wordWrap");
    QTest::addColumn<int>("newWidth");
    QTest::addColumn<QString>("newFamily");

    // An empty family keeps the font, so this row changes the width alone. The two rows below keep
    // the width of 838 and change the font alone.
    QTest::newRow("wrapped, made narrower") << true << 300 << "";
    QTest::newRow("wrapped, given another font") << true << 838 << "DejaVu Sans";
    QTest::newRow("one line, given another font") << false << 838 << "DejaVu Sans";
}

// A label keeps its text laid out for painting. Changed afterwards, it paints as a label made
// that way from the start.
void tst_MainWindow::labelLaysOutAgainForANewFontOrWidth()
{
    QFETCH(bool, wordWrap);
    QFETCH(int, newWidth);
    QFETCH(QString, newFamily);
    const QString caption = shownText(Form1->Label2);
    QFont font = Form1->Label2->font();
    // Takes font by reference, so the label made after setFamily below starts with the new font,
    // while the first one starts with the old.
    auto label = [&](int width) {
        auto made = std::make_unique<TLabel>(nullptr);
        made->setFont(font);
        made->setWordWrap(wordWrap);
        made->resize(width, 1);
        made->setCaption(caption);
        return made;
    };
    // Sets the size again before painting, so that both labels are compared at the same size,
    // whatever size they took from their captions.
    auto grabbed = [](TLabel &painted, int width) {
        painted.resize(width, 120);
        return painted.grab().toImage();
    };

    const auto changed = label(838);
    // Painting once here makes the label lay out its text, so the changes that follow meet a
    // layout already kept.
    const QImage before = grabbed(*changed, 838);
    changed->resize(newWidth, changed->height());
    if (!newFamily.isEmpty()) {
        font.setFamily(newFamily);
        changed->setFont(font);
    }
    const auto fresh = label(newWidth);

    // Kept as it was, the old layout would show, cut to the new width.
    const QImage after = grabbed(*changed, newWidth);
    QVERIFY(after != before.copy(0, 0, newWidth, before.height()));
    // The check above shows that the picture changed; this one shows that it changed to the right
    // thing.
    QCOMPARE(after, grabbed(*fresh, newWidth));
}

void tst_MainWindow::noteShowsWholeLinesOnly_data()
{
    QTest::addColumn<QString>("face");
    QTest::newRow("Calibri's metrics: every line") << "Carlito";
    QTest::newRow("a wide stand-in, three lines in the room of two") << "URW Bookman";
}

// Wrapped in its own room in a face other than designed, the note shows the lines that fit whole,
// none cut through its descenders by the picture below.
void tst_MainWindow::noteShowsWholeLinesOnly()
{
    QFETCH(QString, face);
    TLabel *note = Form1->Label2;
    QFont font = note->font();
    // Changes the family alone, so the note keeps its designed pixel size and the difference in
    // line height comes from the face.
    font.setFamily(face);
    // Named with its foundry where two provide it.
    QVERIFY2(QFontInfo(font).family().startsWith(face), qPrintable(QFontInfo(font).family()));
    note->setFont(font);
    note->setCaption(note->text());

    const int lineHeight = textLineHeight(font);
    // Integer division leaves out a line that fits only in part: in 38 pixels, lines of 17 give 2
    // whole lines and lines of 20 give 1.
    const int wholeLines = note->height() / lineHeight;
    QVERIFY(wholeLines >= 1);
    const QImage painted = note->grab().toImage();
    // Takes the bottom-right pixel as background, which relies on no text reaching that corner.
    const QRgb background = painted.pixel(painted.width() - 1, painted.height() - 1);
    // Rows are scanned from the top down, so the last one stored is the lowest with ink. The value
    // -1 remains if nothing was drawn, which is checked first, as it would otherwise pass the
    // comparison below.
    int lowestInk = -1;
    for (int y = 0; y < painted.height(); ++y) {
        for (int x = 0; x < painted.width(); ++x) {
            if (painted.pixel(x, y) != background)
                lowestInk = y;
        }
    }
    QVERIFY2(lowestInk >= 0, "nothing drawn");
    // Rows count from 0. Two whole lines of 17 fill rows 0 to 33, so ink in row 33 passes and ink
    // in row 34 belongs to a cut line.
    QVERIFY2(lowestInk < wholeLines * lineHeight,
             qPrintable(QString("ink down to row %1 of %2, %3 whole lines of %4")
                            .arg(lowestInk)
                            .arg(note->height())
                            .arg(wholeLines)
                            .arg(lineHeight)));
}

void tst_MainWindow::titleFollowsTheWidth()
{
    // Keyed by name, so that each control is compared with its own earlier place after the resize.
    QHash<QString, QRect> before;
    for (QWidget *control : childControls())
        before.insert(control->objectName(), control->geometry());

    Form1->resize(1200, 700);

    for (QWidget *control : childControls()) {
        // The title alone follows the new width of 1200 and keeps its height of 59; the others
        // must not move at all.
        const QRect expected =
            control == Form1->Label1 ? QRect(0, 0, 1200, 59) : before.value(control->objectName());
        QCOMPARE(control->geometry(), expected);
    }
    // The mask drops the vertical flags, which this test leaves open.
    QCOMPARE(Form1->Label1->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
}

void tst_MainWindow::fieldsAreNamedAfterTheirLabels_data()
{
    // clang-format off
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("label");
    QTest::newRow("selector") << "ComboBox1" << "Label3";
    QTest::newRow("width") << "Edit1" << "Label4";
    QTest::newRow("shim space") << "Edit2" << "Label5";
    QTest::newRow("sealant gap") << "Edit3" << "Label6";
    QTest::newRow("height") << "Edit4" << "Label7";
    QTest::newRow("casing size") << "Edit5" << "Label8";
    // clang-format on
}

void tst_MainWindow::fieldsAreNamedAfterTheirLabels()
{
    QFETCH(QString, field);
    QFETCH(QString, label);
    // The expected name is the label's caption in the definition, so a reworded caption needs no
    // change here.
    const QString accessibleName = definedControl(Form1Definition, label).Caption;
    QCOMPARE(controlNamed(field)->accessibleName(), accessibleName);
    QCOMPARE(qobject_cast<QLabel *>(controlNamed(label))->buddy(), controlNamed(field));

    // Labelled for screen readers only: the label's first letter with Alt moves no focus.
    QTest::keyClick(Form1->windowHandle(), Qt::Key(accessibleName.front().toUpper().unicode()),
                    Qt::AltModifier);
    // The focus starts on the button, as initialFocusIsOnTheButton checks, so finding it there
    // still means that the Alt key moved nothing.
    QCOMPARE(focusedControlName(), "Button1");
}

void tst_MainWindow::initialFocusIsOnTheButton()
{
    QCOMPARE(focusedControlName(), "Button1");
}

void tst_MainWindow::tabOrderWraps_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("visited");
    const QStringList tabOrder = tabOrderNames();
    // The focus starts on the button, so it is taken off the front and added at the end. An order
    // of Button1, A, B is expected to be visited as A, B, Button1.
    QTest::newRow("Tab goes forward and wraps to the button")
        << int(Qt::Key_Tab) << (tabOrder.mid(1) << "Button1");
    // Stopping one short of rend() leaves out the first name, the button: Button1, A, B becomes B,
    // A, and the button is added below.
    QStringList backwards(tabOrder.rbegin(), tabOrder.rend() - 1);
    QTest::newRow("Shift+Tab goes backward and wraps to the button")
        << int(Qt::Key_Backtab) << (backwards << "Button1");
}

void tst_MainWindow::tabOrderWraps()
{
    QFETCH(int, key);
    QFETCH(QStringList, visited);
    QStringList seen;
    for (qsizetype step = 0; step < visited.size(); ++step) {
        // Looks up the focused widget afresh at each step, since the key before has just moved the
        // focus.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        seen << focusedControlName();
    }
    QCOMPARE(seen, visited);
}

void tst_MainWindow::buttonKeys_data()
{
    QTest::addColumn<QString>("focused");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("presses");

    const Qt::KeyboardModifiers none;
    QTest::newRow("Enter on the button") << "Button1" << int(Qt::Key_Return) << none << true;
    // Qt marks keys of the keypad with KeypadModifier. This row expects a press although the
    // modifiers are not empty, unlike the rows with Shift, Ctrl and Alt.
    QTest::newRow("keypad Enter on the button")
        << "Button1" << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << true;
    QTest::newRow("Space on the button") << "Button1" << int(Qt::Key_Space) << none << true;
    QTest::newRow("Shift+Enter on the button")
        << "Button1" << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
    QTest::newRow("Ctrl+Enter on the button")
        << "Button1" << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier) << false;
    QTest::newRow("Alt+Enter on the button")
        << "Button1" << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::AltModifier) << false;
    QTest::newRow("Escape on the button") << "Button1" << int(Qt::Key_Escape) << none << false;
    // Enter in a field must not reach the button, as it would in a dialog with a default button.
    QTest::newRow("Enter in an entry") << "Edit1" << int(Qt::Key_Return) << none << false;
    QTest::newRow("Escape in an entry") << "Edit3" << int(Qt::Key_Escape) << none << false;
    QTest::newRow("Enter in the selector") << "ComboBox1" << int(Qt::Key_Return) << none << false;
    QTest::newRow("Escape in the selector") << "ComboBox1" << int(Qt::Key_Escape) << none << false;
}

void tst_MainWindow::buttonKeys()
{
    QFETCH(QString, focused);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, presses);

    controlNamed(focused)->setFocus();
    // Made before the key is sent, so that a showing of Results brought about by the key is
    // counted.
    ShowingsCloser results(Form2);
    QSignalSpy clicks(Form1->Button1, &QAbstractButton::clicked);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);

    // Clicks and showings are counted apart, so a failure tells whether the button was not pressed
    // or was pressed without Results being shown.
    QCOMPARE(clicks.size(), presses ? 1 : 0);
    QCOMPARE(results.count, presses ? 1 : 0);
}

void tst_MainWindow::buttonLooksDefaultOnlyWhileFocused()
{
    // The button has the focus from the start, so it must look default before anything is moved.
    QVERIFY(Form1->Button1->isDefault());
    Form1->Edit1->setFocus();
    QVERIFY(!Form1->Button1->isDefault());
    Form1->Button1->setFocus(Qt::TabFocusReason);
    QVERIFY(Form1->Button1->isDefault());
}

void tst_MainWindow::arrowKeysOnTheButtonMoveTheFocus_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("focused");
    QTest::newRow("Right: next") << int(Qt::Key_Right) << "ComboBox1";
    QTest::newRow("Down: next") << int(Qt::Key_Down) << "ComboBox1";
    // The button is first in the tab order, so the control before it is the last one, Edit5.
    QTest::newRow("Left: previous, wrapping") << int(Qt::Key_Left) << "Edit5";
    QTest::newRow("Up: previous, wrapping") << int(Qt::Key_Up) << "Edit5";
}

void tst_MainWindow::arrowKeysOnTheButtonMoveTheFocus()
{
    QFETCH(int, key);
    QFETCH(QString, focused);
    Form1->Button1->setFocus();
    QTest::keyClick(Form1->windowHandle(), Qt::Key(key));
    QCOMPARE(focusedControlName(), focused);
}

void tst_MainWindow::selectorTyping_data()
{
    // clang-format off
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<QKeyCombination>>("thenKeys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<int>("itemIndex");

    using Keys = QList<QKeyCombination>;
    // The typed "rou" stays as it is and the rest of the item, "gh Opening", is added as a
    // selection, so that the next letter typed replaces it. The item becomes the current one, at
    // index 1.
    QTest::newRow("completes an item, keeping the typed case")
        << "rou" << Keys() << "rough Opening" << "gh Opening" << 1;
    QTest::newRow("completes the first item that starts so")
        << "m" << Keys() << "masonry Opening" << "asonry Opening" << 3;
    // The whole item is typed, so there is nothing left to add or select, yet item 2 is still
    // found without regard to case.
    QTest::newRow("a whole item typed in another case stays as typed")
        << "CASING SIZE" << Keys{Qt::Key_Return} << "CASING SIZE" << "" << 2;
    QTest::newRow("Backspace removes the completion and the item")
        << "ca" << Keys{Qt::Key_Backspace} << "ca" << "" << -1;
    // The first Backspace removes the added part and leaves "cas"; the second removes the "s".
    QTest::newRow("Backspace again deletes the character before the caret")
        << "cas" << Keys{Qt::Key_Backspace, Qt::Key_Backspace} << "ca" << "" << -1;
    QTest::newRow("Delete removes the completion without completing again")
        << "ro" << Keys{Qt::Key_Delete} << "ro" << "" << -1;
    // After Backspace the text is "ro" with no item. The "u" makes it "rou", which completes as in
    // the first row.
    QTest::newRow("typing on after a deletion completes again")
        << "ro" << Keys{Qt::Key_Backspace, Qt::Key_U} << "rough Opening" << "gh Opening" << 1;
    // Backspace turns "casing sizes" into "casing size", which matches item 2 apart from case.
    // Neither the deletion nor Enter may pick that item, so the index stays at -1.
    QTest::newRow("an item's text in another case, without an item, stays as typed")
        << "casing sizes" << Keys{Qt::Key_Backspace, Qt::Key_Return} << "casing size" << ""
        << -1;
    QTest::newRow("free text is kept on Enter")
        << "Zero offsets" << Keys{Qt::Key_Return} << "Zero offsets" << "" << 1;
    // clang-format on
}

// Keys go to the focused window, as the display server sends them: the selector gets them
// and hands them on to its edit part.
void tst_MainWindow::selectorTyping()
{
    QFETCH(QString, typed);
    QFETCH(QList<QKeyCombination>, thenKeys);
    QFETCH(QString, text);
    QFETCH(QString, selected);
    QFETCH(int, itemIndex);

    TComboBox *selector = Form1->ComboBox1;
    selector->setFocus(Qt::TabFocusReason);
    // Empties the field, so that the typed letters make up the whole text.
    selector->lineEdit()->clear();
    QWindow *window = Form1->windowHandle();
    // Sent one at a time, as a person types: each letter replaces the completion that the one
    // before it left selected.
    for (const QChar letter : typed)
        QTest::keyClick(window, letter.toLatin1());
    for (const QKeyCombination key : thenKeys)
        QTest::keyClick(window, key.key(), key.keyboardModifiers());

    QCOMPARE(selector->currentText(), text);
    QCOMPARE(selector->lineEdit()->selectedText(), selected);
    QCOMPARE(selector->currentIndex(), itemIndex);
    // An editable QComboBox by default adds the text to its list on Enter, so the count shows that
    // no item was added.
    QCOMPARE(selector->count(), 4);

    // Leaving the selector keeps whatever it holds.
    Form1->Edit1->setFocus(Qt::TabFocusReason);
    // Leaving the field ends the editing, another point at which the text could be replaced by a
    // matching item, so it is checked again.
    QCOMPARE(selector->currentText(), text);
    QCOMPARE(selector->count(), 4);
}

void tst_MainWindow::selectorCompletesOnlyTyping_data()
{
    // clang-format off
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("selected");
    // The same three letters complete when typed, so this row differs from the first one of
    // selectorTyping just in how the text arrives.
    QTest::newRow("pasted with Ctrl+V: kept as pasted") << "paste" << "rou" << "";
    QTest::newRow("committed by an input method: completed")
        << "input method" << "rough Opening" << "gh Opening";
    // clang-format on
}

// Text that arrives other than by typing a key: from the clipboard, or from an input method,
// which commits what was composed in it to the focused control.
void tst_MainWindow::selectorCompletesOnlyTyping()
{
    QFETCH(QString, how);
    QFETCH(QString, text);
    QFETCH(QString, selected);

    TComboBox *selector = Form1->ComboBox1;
    selector->setFocus(Qt::TabFocusReason);
    selector->lineEdit()->clear();
    if (how == "paste") {
        QGuiApplication::clipboard()->setText("rou");
        QTest::keyClick(Form1->windowHandle(), Qt::Key_V, Qt::ControlModifier);
    } else {
        QInputMethodEvent committed;
        committed.setCommitString("rou");
        // Sent straight to the focus object, the receiver that Qt names for input method events.
        // No key event is involved, so completion cannot depend on one.
        QApplication::sendEvent(QGuiApplication::focusObject(), &committed);
    }
    QCOMPARE(selector->currentText(), text);
    QCOMPARE(selector->lineEdit()->selectedText(), selected);
}

void tst_MainWindow::selectorShowsItsArrowInEveryStyle_data()
{
    QTest::addColumn<QString>("styleName");
    QTest::newRow("Fusion") << "Fusion";
    QTest::newRow("Windows") << "Windows";
    // Adwaita's styles leave the arrow out of an editable list lower than 29 pixels.
    QTest::newRow("Adwaita") << "Adwaita";
    QTest::newRow("Adwaita-Dark, light on dark") << "Adwaita-Dark";
    QTest::newRow("Adwaita-HighContrast") << "Adwaita-HighContrast";
    QTest::newRow("Adwaita-HighContrastInverse, light on dark") << "Adwaita-HighContrastInverse";
#ifdef Q_OS_WIN
    QTest::newRow("Windows Vista, the system's own") << "windowsvista";
#endif
}

// At its designed height, the selector's arrow is drawn where the style places it: seen as ink,
// pixels far from the middle grey level of that place.
void tst_MainWindow::selectorShowsItsArrowInEveryStyle()
{
    QFETCH(QString, styleName);
#ifdef Q_OS_WIN
    if (styleName.startsWith("Adwaita"))
        QSKIP("Adwaita's styles come with the Linux desktops that use them");
#endif
    const QString styleBefore = QApplication::style()->name();
    // The style is set for the whole application. The guard puts it back even when a failed check
    // returns early, so later tests do not run in the wrong style.
    const auto restoreStyle = qScopeGuard([&] { QApplication::setStyle(styleBefore); });
    // setStyle returns null for a style it cannot make, which fails the row instead of testing the
    // previous style again.
    QVERIFY2(QApplication::setStyle(styleName), qPrintable(styleName + " is not installed"));

    TComboBox *selector = Form1->ComboBox1;
    QStyleOptionComboBox option;
    // initFrom fills in what all widgets share, such as the rectangle, state and palette. Whether
    // the list is editable belongs to this kind of option and has to be set by hand, as a style
    // may place the arrow differently for it.
    option.initFrom(selector);
    option.editable = true;
    const QRect arrow = selector->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                          QStyle::SC_ComboBoxArrow, selector);
    const QImage place = selector->grab(arrow).toImage().convertToFormat(QImage::Format_Grayscale8);
    QList<int> levels;
    for (int y = 0; y < place.height(); ++y) {
        for (int x = 0; x < place.width(); ++x)
            levels.append(qGray(place.pixel(x, y)));
    }
    // nth_element puts the median in the middle without sorting the rest. As the background covers
    // more than half of the place, the median is its level, whether the style is light or dark.
    std::nth_element(levels.begin(), levels.begin() + levels.size() / 2, levels.end());
    const int middle = levels[levels.size() / 2];
    // The distance counts in both directions: on a background of 240 a pixel of 40 is ink, and on
    // one of 50 so is a pixel of 230. Faint shading, up to 64 levels away, is not.
    const auto ink = std::count_if(levels.cbegin(), levels.cend(),
                                   [middle](int level) { return std::abs(level - middle) > 64; });
    // A down arrow of the size these styles draw covers a dozen pixels or more.
    QVERIFY2(
        ink >= 12,
        qPrintable(
            QString("%1 pixels of ink in %2x%3").arg(ink).arg(arrow.width()).arg(arrow.height())));
}

void tst_MainWindow::entrySelectsAllWhenFocusArrives_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("selectsAll");
    QTest::newRow("Tab") << "tab" << true;
    QTest::newRow("Shift+Tab") << "backtab" << true;
    QTest::newRow("the program") << "program" << true;
    QTest::newRow("a mouse click") << "mouse" << false;
}

void tst_MainWindow::entrySelectsAllWhenFocusArrives()
{
    QFETCH(QString, how);
    QFETCH(bool, selectsAll);

    TEdit *entry = Form1->Edit2;
    // Clears any selection first, so that one found at the end came from the focus arriving.
    entry->deselect();
    if (how == "tab") {
        // Edit1 comes just before Edit2 in the tab order and Edit3 just after it, so one key press
        // from either reaches the entry under test.
        Form1->Edit1->setFocus();
        QTest::keyClick(Form1->windowHandle(), Qt::Key_Tab);
    } else if (how == "backtab") {
        Form1->Edit3->setFocus();
        QTest::keyClick(Form1->windowHandle(), Qt::Key_Backtab);
    } else if (how == "program") {
        entry->setFocus(Qt::OtherFocusReason);
    } else {
        // Clicks near the right end at half height, inside the entry. A click places the caret and
        // must leave the text unselected.
        QTest::mouseClick(entry, Qt::LeftButton, {},
                          QPoint(entry->width() - 4, entry->height() / 2));
    }
    QVERIFY(entry->hasFocus());
    QCOMPARE(entry->selectedText(), selectsAll ? entry->text() : QString());
}

// The menu an entry opens is the desktop's, in the desktop's font, not the windows'.
void tst_MainWindow::entryMenuIsInTheDesktopFont()
{
    const QPoint place(5, 5);
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, place, Form1->Edit1->mapToGlobal(place));
    QApplication::sendEvent(Form1->Edit1, &rightClick);
    // Polled, as the menu need not be open as soon as the event has been handled.
    QTRY_VERIFY(QApplication::activePopupWidget());
    QWidget *menu = QApplication::activePopupWidget();
    // Copied before the menu is closed, since closing may delete it.
    const QFont menuFont = menu->font();
    menu->close();
    QCOMPARE(menuFont, QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    // If the two fonts were the same, the comparison above would pass even for a menu in the
    // window's font.
    QVERIFY(menuFont != Form1->Edit1->font());
}

void tst_MainWindow::fieldsKeepAllThatIsPastedAndTyped_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("length");
    // clang-format off
    QTest::newRow("a dimension in an entry")                     << "Edit1"     << 6;
    QTest::newRow("past Qt's longest by default, in an entry")   << "Edit1"     << 32767;
    QTest::newRow("past Qt's longest by default, in the last")   << "Edit5"     << 32767;
    QTest::newRow("past Qt's longest by default, in the selector") << "ComboBox1" << 32767;
    QTest::newRow("a long paste into an entry")                  << "Edit3"     << 200000;
    QTest::newRow("a long paste into the selector")              << "ComboBox1" << 200000;
    // clang-format on
}

// Pasted as a person pastes, with Ctrl+V to the window, then typed into at both ends, which
// takes the text past the length where Qt's own line edit stops taking keys.
void tst_MainWindow::fieldsKeepAllThatIsPastedAndTyped()
{
    QFETCH(QString, field);
    QFETCH(int, length);
    QWidget *control = controlNamed(field);
    auto *comboBox = qobject_cast<QComboBox *>(control);
    QLineEdit *edit = comboBox ? comboBox->lineEdit() : qobject_cast<QLineEdit *>(control);
    QString pasted = QStringLiteral("1219 x 914 mm, ").repeated(length / 15 + 1);
    pasted.truncate(length);
    QGuiApplication::clipboard()->setText(pasted);
    control->setFocus(Qt::TabFocusReason);
    QWindow *window = Form1->windowHandle();
    QTest::keyClick(window, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit->text(), pasted);
    QTest::keyClick(window, Qt::Key_Home);
    QTest::keyClick(window, 'a');
    QTest::keyClick(window, 'b');
    QTest::keyClick(window, Qt::Key_End);
    QTest::keyClick(window, 'y');
    QTest::keyClick(window, 'z');
    QCOMPARE(edit->text(), QStringLiteral("ab") + pasted + QStringLiteral("yz"));
}

QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"

// A line edit holding a long text lays out only the part it shows. What a person sees and
// does must not tell: the part shown, where the caret and the selection are drawn, how it
// scrolls, and where a click or a double click puts the caret, are all as in Qt's own line edit,
// which lays out and draws the whole text. Each row drives both edits with the same keys and
// clicks and compares them.
#include "Controls.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QStyleHints>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Well past the length from which a text is long, with words, spaces, kerning pairs and digits.
QString longText()
{
    return u"To Ave. 36\" by 24.5\" fits a 38 x 26 opening; "_s.repeated(500) + u"last words"_s;
}

using Keys = QList<int>;

int key(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    return QKeyCombination(modifiers, key).toCombined();
}

Keys repeated(int key, int times)
{
    return Keys(times, key);
}

void press(QLineEdit *edit, const Keys &keys)
{
    for (const int combined : keys) {
        const auto combination = QKeyCombination::fromCombined(combined);
        QTest::keyClick(edit, combination.key(), combination.keyboardModifiers());
    }
}

} // namespace

// Something done with the pointer, at x or from x to another x.
struct TPointing
{
    enum Action { Click, ShiftClick, DoubleClick, Drag };
    Action action = Click;
    int x = 0;
    int toX = 0;
};
Q_DECLARE_METATYPE(TPointing)

// What a person sees of an edit at one step, and where its caret and selection are.
struct TSeenEdit
{
    QString step;
    int cursor = 0;
    int selectionStart = 0;
    qsizetype selectionLength = 0;
    // Where an input method puts its window of candidates.
    QRect caretRect;
    QImage image;
};

class tst_LongText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void shownAndPointedIntoAsQtDoes_data();
    void shownAndPointedIntoAsQtDoes();

private:
    QWidget window;
    TLineEdit *ours = nullptr;
    QLineEdit *qts = nullptr;
};

void tst_LongText::initTestCase()
{
    // Both carets steady, so that both are drawn whenever their edit has the focus.
    QGuiApplication::styleHints()->setCursorFlashTime(0);
    // Glyphs at whole pixels, so that drawing only part of the line can put each glyph exactly
    // where drawing the whole line does: at fractional advances, a glyph's place within its
    // pixel depends on all the text before it.
    QFont font = QApplication::font();
    font.setHintingPreference(QFont::PreferFullHinting);
    window.setFont(font);
    auto *layout = new QHBoxLayout(&window);
    ours = new TLineEdit(&window);
    qts = new QLineEdit(&window);
    qts->setMaxLength(ours->maxLength());
    for (QLineEdit *edit : {static_cast<QLineEdit *>(ours), qts}) {
        edit->setFixedSize(180, 24);
        layout->addWidget(edit);
    }
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

namespace {

TSeenEdit seen(QLineEdit *edit, const QString &step)
{
    // As painted on the screen, where only what the edit asked to repaint is painted again.
    QCoreApplication::processEvents();
    QImage image = edit->screen()
                       ->grabWindow(edit->window()->winId(), edit->x(), edit->y(), edit->width(),
                                    edit->height())
                       .toImage();
    return {step,
            edit->cursorPosition(),
            edit->selectionStart(),
            edit->selectedText().size(),
            edit->inputMethodQuery(Qt::ImCursorRectangle).toRect(),
            image};
}

// Sets the long text, then presses each group of keys, then does each thing with the pointer, at the middle of the
// edit's height; the edit as seen after each. Each edit is driven alone, as the focus leaving
// an edit takes its selection away.
QList<TSeenEdit> drive(QLineEdit *edit, const QList<Keys> &keyGroups,
                       const QList<TPointing> &pointing)
{
    edit->setText(longText());
    edit->setFocus(Qt::OtherFocusReason);
    QList<TSeenEdit> steps{seen(edit, u"as set"_s)};
    for (const Keys &keys : keyGroups) {
        press(edit, keys);
        steps.append(seen(edit, u"after %1 keys"_s.arg(keys.size())));
    }
    const auto at = [edit](int x) { return QPoint(x, edit->height() / 2); };
    for (const TPointing &pointer : pointing) {
        switch (pointer.action) {
        case TPointing::Click:
            QTest::mouseClick(edit, Qt::LeftButton, {}, at(pointer.x));
            break;
        case TPointing::ShiftClick:
            QTest::mouseClick(edit, Qt::LeftButton, Qt::ShiftModifier, at(pointer.x));
            break;
        case TPointing::DoubleClick:
            QTest::mouseDClick(edit, Qt::LeftButton, {}, at(pointer.x));
            break;
        case TPointing::Drag:
            QTest::mousePress(edit, Qt::LeftButton, {}, at(pointer.x));
            QTest::mouseMove(edit, at(pointer.toX));
            QTest::mouseRelease(edit, Qt::LeftButton, {}, at(pointer.toX));
            break;
        }
        steps.append(seen(edit, u"pointer action %1 at %2"_s.arg(pointer.action).arg(pointer.x)));
    }
    return steps;
}

// A double click after each click, at the same place.
QList<TPointing> clickedTwiceAt(const QList<int> &xs)
{
    QList<TPointing> pointing;
    for (const int x : xs)
        pointing << TPointing{TPointing::Click, x} << TPointing{TPointing::DoubleClick, x};
    return pointing;
}

} // namespace

void tst_LongText::shownAndPointedIntoAsQtDoes_data()
{
    QTest::addColumn<QList<Keys>>("keys");
    QTest::addColumn<QList<TPointing>>("pointing");
    const int left = key(Qt::Key_Left);
    const int home = key(Qt::Key_Home);
    const int wordRight = key(Qt::Key_Right, Qt::ControlModifier);
    QTest::newRow("at the end") << QList<Keys>{} << clickedTwiceAt({4, 60, 171});
    QTest::newRow("back from the end, within the field")
        << QList<Keys>{repeated(left, 12)} << clickedTwiceAt({30, 120});
    QTest::newRow("back past the left edge, a step at a time")
        << QList<Keys>{repeated(left, 30), repeated(left, 5), repeated(left, 30)}
        << clickedTwiceAt({2, 90, 175});
    QTest::newRow("at the start") << QList<Keys>{{home}} << clickedTwiceAt({0, 45, 178});
    QTest::newRow("forward past the right edge, a step at a time")
        << QList<Keys>{{home}, repeated(key(Qt::Key_Right), 25), repeated(key(Qt::Key_Right), 20)}
        << clickedTwiceAt({10, 150});
    QTest::newRow("by words into the middle, and back a little")
        << QList<Keys>{Keys{home} + repeated(wordRight, 2000), repeated(left, 3)}
        << clickedTwiceAt({20, 100});
    QTest::newRow("selected back from the end, and past the left edge")
        << QList<Keys>{repeated(key(Qt::Key_Left, Qt::ShiftModifier), 25),
                       repeated(key(Qt::Key_Left, Qt::ShiftModifier), 45)}
        << QList<TPointing>{{TPointing::ShiftClick, 120}};
    QTest::newRow("scrolled back, then the end deleted up to the caret")
        << QList<Keys>{repeated(left, 40), repeated(key(Qt::Key_Delete), 40)}
        << clickedTwiceAt({50});
    QTest::newRow("typed into in the middle")
        << QList<Keys>{Keys{home} + repeated(wordRight, 900), {key(Qt::Key_W), key(Qt::Key_Space)}}
        << clickedTwiceAt({70});
    QTest::newRow("typed over with a short text, then long again")
        << QList<Keys>{{key(Qt::Key_A, Qt::ControlModifier), key(Qt::Key_5)},
                       {key(Qt::Key_Z, Qt::ControlModifier)}}
        << clickedTwiceAt({40});
    QTest::newRow("selected with the pointer, within the field and past both edges")
        << QList<Keys>{repeated(left, 100)}
        << QList<TPointing>{
               {TPointing::Drag, 20, 140}, {TPointing::Drag, 140, 240}, {TPointing::Drag, 60, -30}};
}

void tst_LongText::shownAndPointedIntoAsQtDoes()
{
    QFETCH(QList<Keys>, keys);
    QFETCH(QList<TPointing>, pointing);
    const QList<TSeenEdit> ourSteps = drive(ours, keys, pointing);
    const QList<TSeenEdit> qtsSteps = drive(qts, keys, pointing);
    for (qsizetype step = 0; step < qtsSteps.size(); ++step) {
        const TSeenEdit &our = ourSteps.at(step);
        const TSeenEdit &qt = qtsSteps.at(step);
        const QByteArray when = qt.step.toUtf8();
        QVERIFY2(our.cursor == qt.cursor, when);
        QVERIFY2(our.selectionStart == qt.selectionStart, when);
        QVERIFY2(our.selectionLength == qt.selectionLength, when);
        QCOMPARE(our.caretRect, qt.caretRect);
        if (our.image != qt.image) {
            our.image.save(u"%1/longtext-ours.png"_s.arg(QDir::tempPath()));
            qt.image.save(u"%1/longtext-qts.png"_s.arg(QDir::tempPath()));
        }
        QVERIFY2(our.image == qt.image, when);
    }
}

QTEST_MAIN(tst_LongText)
#include "tst_longtext.moc"

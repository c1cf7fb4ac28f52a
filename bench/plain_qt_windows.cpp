// The program's two windows as a Qt developer would write them in plain Qt Widgets, without the
// program's own layer: the same texts, fonts, places and sizes, the pictures decoded by Qt's
// image plugins as the windows are built (JPEG; PNG in the Windows build, whose Qt reads no
// JPEG). Start-up, the Results window and memory are measured against it, as what a user could
// otherwise get.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

QFont pixelFont(const QString &family, int pixelSize, bool bold = false)
{
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

class ResultsDialog : public QDialog
{
public:
    explicit ResultsDialog(QWidget *parent)
        : QDialog(parent)
    {
        setWindowTitle(u"Results"_s);
        auto *table = new QLabel(this);
        table->setPixmap(QPixmap(u":/results-table"_s));
        table->setGeometry(0, 0, 647, 407);
        setFixedSize(647, 407);
    }
};

class MainWindow : public QWidget
{
public:
    MainWindow()
    {
        setWindowTitle(u"Morvalen"_s);
        setFont(pixelFont(u"Tahoma"_s, 11));
        resize(890, 738);

        const QFont text = pixelFont(u"Tahoma"_s, 16);
        QLabel *title = addLabel(u"Morvalen"_s, pixelFont(u"Calibri"_s, 48, true));
        title->setGeometry(0, 0, 890, 59);
        title->setAlignment(Qt::AlignCenter);
        QLabel *note = addLabel(
            u"This tool may be used to calculate additional dimensions for ZOLM windows. "
            "However, all products with exterior casing options can be calculated by manually "
            "inputting the exterior casing offsets when the custom option is selected from the "
            "dropdown lists. "_s,
            pixelFont(u"Calibri"_s, 16));
        note->setGeometry(24, 65, 838, 38);
        note->setWordWrap(true);
        auto *diagram = new QLabel(this);
        diagram->setPixmap(QPixmap(u":/opening-diagram"_s));
        diagram->setGeometry(24, 125, 450, 596);
        // Each field's name above it, as wide as its text.
        const std::pair<QString, int> fieldNames[] = {
            {u"Calculate Using Known"_s, 144},   {u"Width (in inches)*"_s, 224},
            {u"Shim Space (in inches)*"_s, 304}, {u"Sealant Gap (in inches) *"_s, 472},
            {u"Height (in inches)*"_s, 400},     {u"Casing Size *"_s, 544},
        };
        for (const auto &[name, top] : fieldNames) {
            QLabel *label = addLabel(name, text);
            label->move(504, top);
            label->adjustSize();
        }

        auto *calculate = new QPushButton(u"Caculate"_s, this);
        calculate->setFont(pixelFont(u"Tahoma"_s, 16, true));
        calculate->setGeometry(568, 640, 225, 57);
        calculate->setAutoDefault(true);
        auto *known = new QComboBox(this);
        known->setEditable(true);
        known->addItems(
            {u"Overall Unit Size"_s, u"Rough Opening"_s, u"Casing Size"_s, u"Masonry Opening"_s});
        known->setCurrentIndex(1);
        known->setFont(text);
        known->setGeometry(504, 169, 289, 27);
        QLineEdit *width = addEdit(u"36\""_s, {504, 248, 193, 27}, text);
        QLineEdit *shimSpace = addEdit(u"0.25"_s, {504, 328, 121, 27}, text);
        QLineEdit *sealantGap = addEdit(u"0.25"_s, {504, 496, 121, 27}, text);
        QLineEdit *height = addEdit(u"36\""_s, {504, 424, 193, 27}, text);
        QLineEdit *casingSize = addEdit(u"0.25"_s, {504, 568, 121, 27}, text);

        const QList<QWidget *> tabOrder{calculate,  known,  width,     shimSpace,
                                        sealantGap, height, casingSize};
        for (qsizetype i = 1; i < tabOrder.size(); ++i)
            setTabOrder(tabOrder[i - 1], tabOrder[i]);
        calculate->setFocus();

        auto *results = new ResultsDialog(this);
        connect(calculate, &QPushButton::clicked, results, &QDialog::exec);
    }

private:
    QLabel *addLabel(const QString &text, const QFont &font)
    {
        auto *label = new QLabel(text, this);
        label->setFont(font);
        return label;
    }

    QLineEdit *addEdit(const QString &text, const QRect &geometry, const QFont &font)
    {
        auto *edit = new QLineEdit(text, this);
        edit->setFont(font);
        edit->setGeometry(geometry);
        return edit;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // Every size a desktop asks for, as the program carries.
    QIcon icon;
    for (const int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(u":/icons/morvalen-%1.png"_s.arg(size), QSize(size, size));
    application.setWindowIcon(icon);
    MainWindow window;
    window.show();
    return application.exec();
}

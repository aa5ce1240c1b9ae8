/*
 * Shows text in a dialog whose modal life is run by ShowTextViewer: it builds the viewer on the
 * stack, publishes its address in the global pointer, fills the memo, sets the mode and then
 * blocks until the user closes it. The memo itself is the only store of the text, so reading the
 * lines back means splitting its contents again. Both print buttons lead to one private method and
 * differ just in whether a printer is chosen first.
 */
#include "FormViewer.h"

#include "platform/ui/QtUi.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

// ShowTextViewer points this at its own local dialog and sets it back to null, so test it before
// use and never delete through it.
TFormViewer* FormViewer = nullptr;

TFormViewer::TFormViewer(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormViewer"));
    setWindowTitle(QStringLiteral("Report Viewer"));
    setWindowState(Qt::WindowMaximized);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    layout->addLayout(bar);
    ComboFontSize = new QComboBox;
    ComboFontSize->setObjectName(QStringLiteral("ComboFontSize"));
    for (int size = 5; size <= 14; ++size)
        ComboFontSize->addItem(QString::number(size));
    BtnPrint = new QPushButton(QStringLiteral("&Print"));
    BtnPrinterSetup = new QPushButton(QStringLiteral("Printer &Setup"));
    BtnClose = new QPushButton(QStringLiteral("&Close"));
    bar->addWidget(ComboFontSize);
    bar->addWidget(BtnPrint);
    bar->addWidget(BtnPrinterSetup);
    bar->addStretch();
    bar->addWidget(BtnClose);
    Memo1 = new QPlainTextEdit;
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSize(10);
    Memo1->setFont(fixed);
    layout->addWidget(Memo1);
    // Chosen before the signal is connected, so the handler below does not run here; the value has
    // to agree with the point size set on the font above.
    ComboFontSize->setCurrentText(QStringLiteral("10"));
    connect(ComboFontSize, &QComboBox::currentTextChanged, this, [this](const QString& size) {
        QFont f = Memo1->font();
        f.setPointSize(size.toInt());
        Memo1->setFont(f);
    });
    connect(BtnPrint, &QPushButton::clicked, this, [this] { print(false); });
    connect(BtnPrinterSetup, &QPushButton::clicked, this, [this] { print(true); });
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::accept);
}

void TFormViewer::Clear() {
    Memo1->clear();
}

void TFormViewer::AddLine(const QString& line) {
    // A line that itself contains a newline becomes several paragraphs and comes back from Lines()
    // as several entries.
    Memo1->appendPlainText(line);
}

QStringList TFormViewer::Lines() const {
    const QString text = Memo1->toPlainText();
    // Splitting an empty string would give a list of one empty string, so an empty memo is
    // answered separately. "a\n\nb" gives three entries, the middle one empty.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

void TFormViewer::SetViewerMode(const QString& mode) {
    mode_ = mode;
    const bool custom = mode.compare(QLatin1String("CUSTOM"), Qt::CaseInsensitive) == 0;
    BtnPrint->setVisible(!custom);
    BtnPrinterSetup->setVisible(!custom);
}

void TFormViewer::print(bool chooseFirst) {
    QPrinter printer;
    // Cancelling the choice prints nothing. Without the choice, the printer is used just as
    // QPrinter constructs it.
    if (chooseFirst && !ui::choosePrinter(printer))
        return;
    Memo1->print(&printer);
}

void ShowTextViewer(const QStringList& lines, const QString& mode) {
    TFormViewer viewer;
    FormViewer = &viewer;
    // Declared after the viewer, so it runs before the viewer is destroyed: the global never
    // points at a dead dialog, however the function is left.
    const auto clear = qScopeGuard([] { FormViewer = nullptr; });
    viewer.Clear();
    for (const QString& line : lines)
        viewer.AddLine(line);
    viewer.SetViewerMode(mode);
    ui::execDialog(viewer);
}

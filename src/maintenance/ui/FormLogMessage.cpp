/*
 * Collects messages as plain text in one memo, whose text is the sole store: AddLine appends to
 * it, and Lines and HasLines read it back.
 */
#include "maintenance/ui/FormLogMessage.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TFormLogMessage::TFormLogMessage(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Payroll Initialization"));
    resize(935, 432);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    font.setBold(true);
    Memo1->setFont(font);
    layout->addWidget(Memo1, 1);

    auto* panel = new QHBoxLayout;
    panel->setContentsMargins(8, 4, 8, 8);
    bbtnCls = new QPushButton(QStringLiteral("&Close"), this);
    bbtnCls->setObjectName(QStringLiteral("bbtnCls"));
    panel->addStretch(1);
    panel->addWidget(bbtnCls);
    layout->addLayout(panel);
    connect(bbtnCls, &QPushButton::clicked, this, &TFormLogMessage::bbtnClsClick);

    // move() takes a top-left corner, so half the dialog's size is taken off the centre of the
    // primary screen's usable area; this needs the resize above to have run.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TFormLogMessage::AddLine(const QString& line)
{
    Memo1->appendPlainText(line);
}

QStringList TFormLogMessage::Lines() const
{
    // Splitting an empty string would give one empty entry, so an empty memo is answered with an
    // empty list. After adding "a" and "b" the text is "a\nb", which splits into two entries.
    const QString text = Memo1->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

bool TFormLogMessage::HasLines() const
{
    return !Memo1->toPlainText().isEmpty();
}

void TFormLogMessage::Clear()
{
    Memo1->clear();
}

void TFormLogMessage::bbtnClsClick()
{
    close();
}

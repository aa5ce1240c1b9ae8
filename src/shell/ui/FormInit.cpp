/*
 * Keeps one message window for the whole program behind the global FormInit. EnsureFormInit
 * creates it on demand, AddLine appends to its read-only text, and FreeFormInit destroys it.
 * Closing the window only hides it, so its lines remain until they are cleared or the window is
 * freed.
 */
#include "FormInit.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TFormInit* FormInit = nullptr;

TFormInit::TFormInit(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormInit"));
    setWindowTitle(QStringLiteral("Payroll Initialization"));
    resize(935, 432);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    layout->addWidget(Memo1, 1);

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    // Without this a child widget does not paint its Window colour, and the sky blue set below
    // would not show.
    panel->setAutoFillBackground(true);
    QPalette skyBlue = panel->palette();
    skyBlue.setColor(QPalette::Window, QColor(166, 202, 240));
    panel->setPalette(skyBlue);
    auto* panelLayout = new QHBoxLayout(panel);
    bbtnCls = new QPushButton(QStringLiteral("&Close"), panel);
    bbtnCls->setObjectName(QStringLiteral("bbtnCls"));
    panelLayout->addStretch(1);
    panelLayout->addWidget(bbtnCls);
    layout->addWidget(panel);
    connect(bbtnCls, &QPushButton::clicked, this, &TFormInit::bbtnClsClick);

    // Centres the window on the free area of the screen. With 1920 by 1040 available, the centre
    // 959,519 less the window's own 467,215 puts the corner at 492,304. Without a screen the
    // position is left alone.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TFormInit::~TFormInit()
{
    // Clears the global only when it points to this window, so destroying another instance does
    // not lose the shared one.
    if (FormInit == this)
        FormInit = nullptr;
}

bool TFormInit::HasMessages() const { return !Memo1->document()->isEmpty(); }

// Each call starts a new paragraph, so the text needs no line break of its own.
void TFormInit::AddLine(const QString& line) { Memo1->appendPlainText(line); }

void TFormInit::bbtnClsClick() { close(); }

TFormInit* EnsureFormInit()
{
    if (!FormInit)
        FormInit = new TFormInit();
    return FormInit;
}

void FreeFormInit()
{
    // Deleting null does nothing, so this may be called when no window was ever created.
    delete FormInit;
    FormInit = nullptr;
}

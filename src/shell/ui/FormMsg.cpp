#include "FormMsg.h"

#include "platform/ui/Ui.h"
#include "platform/ui/WindowFit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

TFormMsg* FormMsg = nullptr;
bool ProgressCancelled = false;

TFormMsg::TFormMsg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(QStringLiteral("Progress Bar"));
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(436, 53);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(2);
    StaticText1 = new QLabel(this);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 0);
    ProgressBar1->setTextVisible(false);
    layout->addWidget(StaticText1);
    layout->addWidget(ProgressBar1);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TFormMsg::~TFormMsg()
{
    if (FormMsg == this)
        FormMsg = nullptr;
}

void TFormMsg::FormShow()
{
    ProgressBar1->setRange(0, std::max(ProgressMax, 0));
    ProgressBar1->setValue(0);
}

void TFormMsg::FormKeyDown(int key)
{
    if (key == Qt::Key_Escape)
        ConfirmProgressStop();
}

void TFormMsg::showEvent(QShowEvent* event)
{
    // The bar takes its maximum only when the window appears.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TFormMsg::keyPressEvent(QKeyEvent* event)
{
    // Esc must not close the dialog as QDialog would: it only asks.
    if (event->key() == Qt::Key_Escape) {
        FormKeyDown(event->key());
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ConfirmProgressStop()
{
    if (ui::confirm(QStringLiteral("Terminate processing ?")))
        ProgressCancelled = true;
}

bool TakeProgressStop()
{
    const bool stop = ProgressCancelled;
    ProgressCancelled = false;
    return stop;
}

TFormMsg* EnsureFormMsg()
{
    if (!FormMsg)
        FormMsg = new TFormMsg();
    return FormMsg;
}

void FreeFormMsg()
{
    delete FormMsg;
    FormMsg = nullptr;
}

void ShowProgress(int maximum, const QString& message)
{
    TFormMsg* form = EnsureFormMsg();
    form->setWindowTitle(QStringLiteral("Progress Bar"));
    form->ProgressMax = maximum;
    // A window whose last run ended before the window manager had put it on the screen is still
    // waiting to leave it: it stays, and begins this run as a window shown again would.
    const bool kept = ui::takeBackHide(*form);
    if (kept || !form->isVisible()) {
        ProgressCancelled = false;
        if (kept)
            form->FormShow();
        form->show();
        // Shown again it keeps its old place in the stack: without a window manager to lift it, the
        // window the run started from would cover it.
        form->raise();
    }
    form->StaticText1->setText(message);
    form->StaticText1->adjustSize();
    form->StaticText1->repaint();
}

void ResetProgress()
{
    if (FormMsg)
        FormMsg->ProgressBar1->setValue(0);
}

bool StepProgress()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (FormMsg) {
        QProgressBar* bar = FormMsg->ProgressBar1;
        bar->setValue(std::min(bar->value() + 1, bar->maximum()));
    }
    return !TakeProgressStop();
}

bool ProgressShown()
{
    return FormMsg && FormMsg->isVisible() && !ui::hiding(*FormMsg);
}

void CloseProgress()
{
    // A check that ends at once closes the window it has only just shown.
    if (FormMsg)
        ui::hideWindow(*FormMsg);
}

#include "submission/ui/Formtest.h"

#include "common/FeedbackPace.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TFormtest* Formtest = nullptr;

TFormtest::TFormtest(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Debug Mode.."));
    resize(702, 563);
    Memo1 = new QPlainTextEdit;
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Memo1);
}

TFormtest::~TFormtest()
{
    if (Formtest == this)
        Formtest = nullptr;
}

std::function<void(const QString&)> StartTraceRun()
{
    if (!Formtest) {
        Formtest = new TFormtest;
        // A top-level widget cannot have the application as its parent; it goes when the program
        // leaves its event loop, while the widgets' world is still there.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [] { delete Formtest; });
    }
    Formtest->Memo1->clear();
    // A run traces a line or more for each employee it writes: window messages run at the windows'
    // pace, the first line at once.
    return [pace = FeedbackPace(), last = FeedbackPace::Never](const QString& line) mutable {
        if (!Formtest)
            return;
        Formtest->Memo1->appendPlainText(line);
        if (pace.Due(last))
            QCoreApplication::processEvents();
    };
}

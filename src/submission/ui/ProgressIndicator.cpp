/*
 * Gives a run its progress window and the report that lists what the run logged. The report's
 * layout is built once in the constructor over an in-memory row source, and ErrorListing refills
 * that source from the database whenever the listing is wanted. A derived window calls CreateRun
 * before its work and EndRun after it.
 */
#include "submission/ui/ProgressIndicator.h"

#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "platform/ui/WindowFit.h"
#include "shell/WorkingContext.h"

#include <QLabel>
#include <QLayout>
#include <QPushButton>

using report::mm;

TProgressIndicator::TProgressIndicator(db::Connection& connection, const shell::WorkingContext& context,
                                       QWidget* parent, RunFeedback* runMessages)
    : RunProgressWindow(connection, context, parent, runMessages)
{
    setWindowTitle(QStringLiteral("Progress Indicator"));
    setFixedSize(373, 56);
    Label1->setText(QStringLiteral("Label1"));
    layout()->setContentsMargins(4, 4, 4, 4);

    ppReport1.page().setPaper(report::Paper::A4, report::Orientation::Landscape).setMargins(6350);
    ppReport1.setDocumentName(QStringLiteral("Error Report")).setPreviewCaption(QStringLiteral("Error Report"));
    // The report keeps pointing at logRows_, so ErrorListing refills that object in place. It is
    // declared before ppReport1 and therefore destroyed after it.
    ppReport1.setMainSource(&logRows_);
    auto& header = ppReport1.pageHeader().setHeight(mm(10));
    header.addLabel(QStringLiteral("lblTitle"), QStringLiteral("IRASLINE ERROR LISTING"))
        .setGeometry(0, 0, mm(80))
        .setFont(QStringLiteral("Arial"), 10)
        .setUnderline();
    header.addLabel(QStringLiteral("lblDate"), QStringLiteral("Date :"))
        .setGeometry(mm(225), 0, mm(12))
        .setFont(QStringLiteral("Arial"), 10);
    // 238 plus 46 ends at 284 mm, the right edge of the message column below.
    header.addSystemVariable(QStringLiteral("sysDate"), report::SystemVariableKind::PrintDate)
        .setGeometry(mm(238), 0, mm(46))
        .setFont(QStringLiteral("Arial"), 10)
        .setAlignment(report::Align::Right);
    ppReport1.detail()
        .setHeight(mm(5))
        .addDataText(QStringLiteral("txtMsg"), QStringLiteral("MSG"))
        .setGeometry(0, 0, mm(284))
        .setFont(QStringLiteral("Arial"), 10);
}

TProgressIndicator::~TProgressIndicator() = default;

void TProgressIndicator::CreateRun()
{
    // Made first, so the log exists by the time CreateModules runs.
    log_ = std::make_unique<IncomeTaxErrorLog>(conn_, context_.UserId);
    CreateModules();
}

report::Layout& TProgressIndicator::ErrorListing()
{
    logRows_.clear();
    // The field name must match the one given to txtMsg in the constructor.
    logRows_.setFields({QStringLiteral("MSG")});
    db::Query q(conn_);
    q.setSql(QStringLiteral("SELECT * FROM ERRORLOG WHERE USERID=:USERID ORDER BY ") + db::insertionOrder(conn_));
    q.bind(QStringLiteral("USERID"), context_.UserId);
    if (q.open()) {
        for (bool row = !q.eof(); row; row = q.next())
            logRows_.addRow(QVariantList{q.asString(QStringLiteral("MSG"))});
    }
    // A named paper replaces the A4 set in the constructor; an empty name leaves the paper as it
    // is.
    if (!PaperName.isEmpty())
        ppReport1.page().setPaperName(PaperName);
    return ppReport1;
}

void TProgressIndicator::EndRun(const QString& finalLabel)
{
    SetProgressText(finalLabel);
    Button1->setText(QStringLiteral("&Close"));
    ui::hideWindow(*this);
}

void TProgressIndicator::PreviewErrorListing()
{
    // Called for its refill; the layout it returns is ppReport1 itself.
    ErrorListing();
    report::preview(ppReport1);
}

void TProgressIndicator::SetProgressText(const QString& text)
{
    // The base class goes first, so listeners hear of a text after it has been set.
    RunProgressWindow::SetProgressText(text);
    emit progressTextChanged(text);
}

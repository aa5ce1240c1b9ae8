/*
 * Carries a form from its parameter rows to the finished print. Failures gather in readError_,
 * which nothing here clears, so one failed read makes a later PrintAndPreview on the same host
 * fail too.
 */
#include "FormReportHost.h"

#include "FormQueryRows.h"
#include "platform/report/Report.h"

QStringList PrintAndPreviewReport(report::Layout& layout, const FormRunOptions& options) {
    if (report::printAndPreview(layout, options.ActionCode == QLatin1String("P")))
        return {};
    return {QStringLiteral("The report was not printed.")};
}

FormReportHost::FormReportHost(db::Connection& connection, const shell::WorkingContext& context,
                               const FormRunOptions& options)
    : conn_(connection), context_(context), options_(options) {}

void FormReportHost::ReadYearParameters() {
    ReadIr8aFormParameters(conn_, context_, payPara1_, ir8aPara_, Messages, readError_);
    // A copy, so replacing the company later leaves the PAYPARA1 row intact.
    company_ = payPara1_;
}

QVariantMap FormReportHost::ReadRow(const QString& sql, const QVariantMap& binds, QString& error) const {
    return ReadFirstRow(conn_, sql, binds, error);
}

RunResult FormReportHost::ReadFailure() const {
    return readError_.isEmpty() ? RunResult::Success()
                                : RunResult::Failure(QStringLiteral("The form could not be printed: ") + readError_);
}

ReportStepResult FormReportHost::PrintAndPreview(report::Layout& layout) {
    // The layout's own result is dropped because readError_ decides; cells may fill it while being
    // laid out, so the test has to come afterwards.
    static_cast<void>(layout.render());
    if (!readError_.isEmpty())
        return ReportStepResult::From(ReadFailure());
    const QStringList printed = PrintAndPreviewReport(layout, options_);
    // A refused print still counts as success: its line is appended after the set-up messages.
    ReportStepResult done = ReportStepResult::From(RunResult::Success(), rows_.rowCount());
    done.Lines = Messages + printed;
    return done;
}

#include "FormReportHost.h"

#include "FormQueryRows.h"
#include "platform/report/Report.h"

FormReportHost::FormReportHost(db::Connection& connection, const shell::WorkingContext& context,
                               const FormRunOptions& options)
    : conn_(connection), context_(context), options_(options) {}

void FormReportHost::ReadYearParameters() {
    ReadIr8aFormParameters(conn_, context_, payPara1_, ir8aPara_, Messages);
    company_ = payPara1_;
}

QVariantMap FormReportHost::ReadRow(const QString& sql, const QVariantMap& binds, QString* error) const {
    return ReadFirstRow(conn_, sql, binds, error);
}

ReportStepResult FormReportHost::PrintAndPreview(report::Layout& layout) {
    report::printAndPreview(layout, options_.ActionCode == QLatin1String("P"));
    ReportStepResult done = ReportStepResult::From(RunResult::Success(), rows_.rowCount());
    done.Lines = Messages;
    return done;
}

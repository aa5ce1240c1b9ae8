/*
 * Prints the CONTENT rows of IRASDIAGNOSTIC as a plain text listing. The constructor fixes the
 * layout and ties it to rows held in memory, Open copies the table into those rows, and the print
 * function generates first, then opens and previews, ending at the first result that is not OK.
 */
#include "ResidenceValueReport.h"

#include "FormModes.h"
#include "platform/db/Query.h"

using report::mm;

ResidenceValueReport::ResidenceValueReport() {
    ppReport1.page().setPaper(report::Paper::Letter).setMargins(mm(6.35));
    ppReport1.setDocumentName(QStringLiteral("IRASDIAGNOSTIC"))
        .setPreviewCaption(QStringLiteral("Residence Value Report"))
        .setPreviewZoom(100);
    // The address of the member is handed over while it is still empty; Open fills the same object
    // before the preview.
    ppReport1.setMainSource(&rows_);
    // The header variables are placed back from the right edge: upright Letter paper is 215.9 mm
    // wide, less two margins of 6.35 that leaves 203.2, so a 60 mm box starts at 143.2.
    const int width = ppReport1.page().printableWidth();
    report::Band& header = ppReport1.pageHeader().setHeight(mm(12.7));
    header.addLabel(QStringLiteral("ppLabel1"), QStringLiteral("Residence Value Report"))
        .setGeometry(0, mm(1), mm(80))
        .setFont(QStringLiteral("Arial"), 10)
        .setBold()
        .setUnderline();
    header.addSystemVariable(QStringLiteral("ppSystemVariable1"), report::SystemVariableKind::PageSetDesc)
        .setGeometry(width - mm(60), mm(1), mm(60))
        .setFont(QStringLiteral("Arial"), 10)
        .setAlignment(report::Align::Right);
    header.addSystemVariable(QStringLiteral("ppSystemVariable2"), report::SystemVariableKind::PrintDateTime)
        .setGeometry(width - mm(60), mm(6), mm(60))
        .setFont(QStringLiteral("Arial"), 10)
        .setAlignment(report::Align::Right);
    // The band is one text line high; a longer row wraps in the memo, which stretches.
    ppReport1.detail()
        .setHeight(mm(3.44))
        .addMemo(QStringLiteral("ppDBMemo1"), QStringLiteral("CONTENT"))
        .setGeometry(0, 0, width - mm(1))
        .setFont(QStringLiteral("Courier New"), 7)
        .setWordWrap()
        .setStretch();
    ppReport1.pageFooter().setHeight(0);
}

RunResult ResidenceValueReport::Open(db::Connection& connection) {
    db::Query q(connection);
    q.setSql(QStringLiteral("SELECT CONTENT FROM IRASDIAGNOSTIC ORDER BY SEQID"));
    if (!q.open())
        return RunResult::Failure(q.lastError());
    // Cleared only after the query has opened, so a failed Open keeps the earlier rows and a
    // repeated one does not add to them.
    rows_.clear();
    rows_.setFields({QStringLiteral("CONTENT")});
    for (bool more = q.first(); more && !q.eof(); more = q.next())
        rows_.addRow(QVariantList{q.asString(QStringLiteral("CONTENT"))});
    return RunResult::Success();
}

RunResult PrintResidenceValueReport(db::Connection& connection, const shell::WorkingContext& context,
                                    const FormRunOptions& options, const GenerationRunner& generate,
                                    RunFeedback& feedback) {
    // Both switches are turned off in this copy, whatever the dialog's options gave.
    GenerationOptions standard = GenerationOptionsFor(options);
    standard.MedisaveMode = false;
    standard.FormE = false;
    const GenerationResult generated = generate(connection, context, standard, feedback);
    // The status is passed on as it is, so a stop that is not an error also ends here without a
    // preview.
    if (!generated.IsOk())
        return RunResult{generated.Status, generated.Message, {}};
    ResidenceValueReport form;
    if (const RunResult opened = form.Open(connection); !opened.IsOk())
        return opened;
    report::preview(form.ppReport1);
    return RunResult::Success();
}

/*
 * Connects a menu choice to its CSV import: it maps the kind's name, asks for a file, runs the
 * matching importer and shows either the error or the summary.
 */
#include "maintenance/ui/ValueInKindImportUi.h"

#include "platform/ui/Ui.h"

namespace maintenance {

bool RunValueInKindImport(const QString& kind, db::Connection& connection, const shell::WorkingContext& context,
                          ValueInKindEditorState& editor, RunFeedback& feedback)
{
    const std::optional<ValueInKindImportKind> chosen = ValueInKindImportKindNamed(kind);
    if (!chosen || *chosen == ValueInKindImportKind::Fitting)
        return false;
    QString fileName = ui::chooseOpenFile(QStringLiteral("Open"), {}, QStringLiteral("CSV (*.CSV *.csv)"));
    // A path pasted in quotes still opens; a name with nothing left ends the run before any
    // import.
    fileName.remove(QLatin1Char('"'));
    if (fileName.isEmpty())
        return false;
    // Fitting was turned away above, so the second branch is the hotel import.
    const ValueInKindImportResult result = *chosen == ValueInKindImportKind::BenInKind
                                               ? ImportValueInKindCsv(connection, context, editor, fileName, feedback)
                                               : ImportValueInKindHotelCsv(connection, context, editor, fileName, feedback);
    if (result.IsError()) {
        ui::showError(result.Message);
        return false;
    }
    ui::showMessage(result.Summary.Text());
    return true;
}

} // namespace maintenance

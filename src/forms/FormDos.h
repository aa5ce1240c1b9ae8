#pragma once
// Form IR8A as raw text for a dot-matrix printer on pre-printed stationery: one form per employee
// record of the range, data in fixed columns, dashes over the alternatives that do not apply, ESC/P
// line spacing and a form feed per form, sent as one raw job "IR8A.txt". Every printed line is also
// kept for the text viewer the caller shows.
#include "FormRunOptions.h"
#include "common/RunResult.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace db {
class Connection;
}
namespace shell {
class WorkingContext;
}
class RunFeedback;

namespace dos {
// R(n): right-aligned in n columns; L(n): left-aligned; a longer text stays whole.
QString Pad(const QString& text, int width, bool right);
// The single-byte text of the job: Windows-1252, "?" for a character it lacks.
QByteArray Encode(const QString& text);
} // namespace dos

struct [[nodiscard]] DosRunResult : RunResult {
    bool ShowViewer = true; // false when the path ends before the job (employee query error)
    int Forms = 0;
};

class TFormDos {
public:
    // FormCreate: the year's paypara1 and IR8APARA rows ("Company Year not found!" and "IRPARA Year
    // not found!" go to Messages).
    TFormDos(db::Connection& connection, const shell::WorkingContext& context, const FormRunOptions& options);

    QStringList Messages;
    // The viewer's lines of the last job.
    QStringList ViewerLines;
    // The bytes of the last job, as sent.
    QByteArray Bytes;

    // The employee query, the printer (the system's default, else the options' printer), the job and
    // the viewer lines. No printer: Error "error " + the system's number, nothing spooled, no lines.
    DosRunResult beginwrite(RunFeedback& feedback);

private:
    // The first row of a statement; a failure puts its message into `error`.
    QVariantMap ReadRow(const QString& sql, const QVariantMap& binds, QString& error) const;
    // One form's bytes; a failing statement of a cell puts its message into `error`.
    void WriteForm(const QVariantMap& row, const QVariantMap& appendix, QString& error);
    void Line(const QString& prefix, const QString& text, const QByteArray& end, bool toViewer = true);
    void NewLine();

    db::Connection& conn_;
    const shell::WorkingContext& context_;
    const FormRunOptions& options_;
    QVariantMap payPara1_;
    QVariantMap ir8aPara_;
    QVariantMap company_; // paypara1, or the chosen company's Paypara2 row
    QString readError_;   // a failed statement of the creation
};

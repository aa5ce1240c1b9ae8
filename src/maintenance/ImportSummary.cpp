/*
 * Collects the skipped rows of an import twice over, as a count per reason and as a list of single
 * rows, and turns both into the closing text. Skip keeps the two in step, so the counts add up to
 * Skipped().
 */
#include "maintenance/ImportSummary.h"

namespace maintenance {

void ImportSummary::Skip(const QString& reason, int row)
{
    rows_.append({reason, row});
    for (QPair<QString, int>& entry : reasons_) {
        if (entry.first == reason) {
            ++entry.second;
            return;
        }
    }
    reasons_.append({reason, 1});
}

int ImportSummary::Skipped() const { return int(rows_.size()); }

int ImportSummary::Skipped(const QString& reason) const
{
    for (const QPair<QString, int>& entry : reasons_)
        if (entry.first == reason)
            return entry.second;
    return 0;
}

QString ImportSummary::Text() const
{
    QString text = QStringLiteral("%1 row(s) imported, %2 row(s) skipped").arg(Imported).arg(Skipped());
    QStringList reasons;
    for (const QPair<QString, int>& entry : reasons_)
        reasons << QStringLiteral("%1 %2").arg(entry.second).arg(entry.first);
    if (!reasons.isEmpty())
        text += QStringLiteral(" (") + reasons.join(QStringLiteral(", ")) + QLatin1Char(')');
    text += QLatin1Char('.');
    const QString sheet = Sheet.isEmpty() ? QString() : Sheet + QLatin1Char(' ');
    // Joins entries only if they were skipped one after the other with rising row numbers: blank
    // rows 5, 6 and 8 give "rows 5 to 6" and "row 8". The reason is appended, not passed to arg,
    // so a percent sign in it stays as it is.
    for (qsizetype i = 0; i < rows_.size();) {
        qsizetype last = i;
        while (last + 1 < rows_.size() && rows_[last + 1].first == rows_[i].first && rows_[last + 1].second == rows_[last].second + 1)
            ++last;
        text += QLatin1Char('\n') + sheet +
                (last == i ? QStringLiteral("row %1").arg(rows_[i].second)
                           : QStringLiteral("rows %1 to %2").arg(rows_[i].second).arg(rows_[last].second)) +
                QStringLiteral(": ") + rows_[i].first;
        i = last + 1;
    }
    return text;
}

} // namespace maintenance

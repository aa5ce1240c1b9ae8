#include "maintenance/ImportSummary.h"

namespace maintenance {

void ImportSummary::Skip(const QString& reason, int rows)
{
    for (QPair<QString, int>& entry : skipped_) {
        if (entry.first == reason) {
            entry.second += rows;
            return;
        }
    }
    skipped_.append({reason, rows});
}

int ImportSummary::Skipped() const
{
    int total = 0;
    for (const QPair<QString, int>& entry : skipped_)
        total += entry.second;
    return total;
}

int ImportSummary::Skipped(const QString& reason) const
{
    for (const QPair<QString, int>& entry : skipped_)
        if (entry.first == reason)
            return entry.second;
    return 0;
}

QString ImportSummary::Text() const
{
    QString text = QStringLiteral("%1 row(s) imported, %2 row(s) skipped").arg(Imported).arg(Skipped());
    QStringList reasons;
    for (const QPair<QString, int>& entry : skipped_)
        reasons << QStringLiteral("%1 %2").arg(entry.second).arg(entry.first);
    if (!reasons.isEmpty())
        text += QStringLiteral(" (") + reasons.join(QStringLiteral(", ")) + QLatin1Char(')');
    return text + QLatin1Char('.');
}

} // namespace maintenance

#pragma once
// What an import did with the rows of its file: how many it imported and how many it skipped, by
// reason, so that a run never ends with "Completed" over rows it left out without a word.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace maintenance {

// The reasons the imports give for rows they leave out.
inline const QString kSkippedBlank = QStringLiteral("blank");
inline const QString kSkippedNotYourEmployee = QStringLiteral("employee not in your employee list");
inline const QString kSkippedSubmitted = QStringLiteral("record already submitted to IRAS API");
inline const QString kSkippedNoSlot = QStringLiteral("no free slot in the employee's share groups");
inline const QString kSkippedNoRecord = QStringLiteral("no Appendix 8A record to write into");
inline const QString kSkippedFailed = QStringLiteral("failed, see the message list");

class ImportSummary {
public:
    int Imported = 0;

    void Skip(const QString& reason, int rows = 1);
    int Skipped() const;
    int Skipped(const QString& reason) const;

    // "12 row(s) imported, 3 row(s) skipped (2 blank, 1 employee not in your employee list)."
    QString Text() const;

private:
    QList<QPair<QString, int>> skipped_;  // in the order the reasons first occurred
};

} // namespace maintenance

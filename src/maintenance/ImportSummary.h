#pragma once
// What an import did with the rows of its file: how many it imported and which it skipped, where
// and why, so that a run never ends with "Completed" over rows it left out without a word.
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
    // Where the rows lie: the workbook's sheet, or the name of a text file.
    QString Sheet;

    // The row (its number in the sheet or file) left out for the reason.
    void Skip(const QString& reason, int row);
    int Skipped() const;
    int Skipped(const QString& reason) const;

    // "12 row(s) imported, 3 row(s) skipped (2 blank, 1 employee not in your employee list)." and a
    // line per skipped row, neighbouring rows of one reason together: "Sheet1 rows 5 to 6: blank".
    QString Text() const;

private:
    QList<QPair<QString, int>> reasons_;  // in the order the reasons first occurred
    QList<QPair<QString, int>> rows_;     // reason and row, in the order skipped
};

} // namespace maintenance

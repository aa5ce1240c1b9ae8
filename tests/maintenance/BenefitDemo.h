#pragma once
// The demo company without Appendix 8A records or adjustment rows, and benefits-in-kind workbooks as
// the template lays them out: headers on row 8, rows from 9, columns A to BE; the occupation and
// approval dates as date cells, everything else as text.
#include "MaintenanceDemo.h"
#include "platform/xls/WorkbookWriter.h"

#include <QMap>
#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

namespace maintenance_demo {

class BenefitDemoTest : public MaintenanceDemoTest {
protected:
    void SetUp() override
    {
        MaintenanceDemoTest::SetUp();
        if (HasFatalFailure())
            return;
        exec("DELETE FROM IRDX8A");
        exec("DELETE FROM IR8A_ADJ");
    }
};

// One row: column A and the other cells by their letters.
struct BenefitCells {
    QString empNo;
    QMap<QString, QVariant> cells;
};

inline QString BenefitColumnLetters(int index)
{
    QString letters;
    for (int n = index + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

inline QString WriteBenefitWorkbook(const QString& path, const QList<BenefitCells>& rows)
{
    xls::WorkbookWriter writer(path);
    writer.setTitleLines({QStringLiteral("Import Benefits In Kind")});
    writer.setHeaderRow(8);
    QList<xls::WorkbookWriter::Column> columns;
    QStringList letters;
    for (int c = 0; c < 57; ++c) {
        letters << BenefitColumnLetters(c);
        const bool date = QStringList{"G", "H", "AT", "AZ"}.contains(letters.last());
        columns.append({letters.last(), date ? xls::WorkbookWriter::Kind::Date : xls::WorkbookWriter::Kind::Text});
    }
    writer.setColumns(columns);
    for (const BenefitCells& row : rows) {
        QVariantList values{row.empNo};
        for (int c = 1; c < letters.size(); ++c)
            values << row.cells.value(letters[c]);
        writer.addRow(values);
    }
    EXPECT_TRUE(writer.close()) << writer.errorString().toStdString();
    return path;
}

} // namespace maintenance_demo

#pragma once
// The demo company of each kind (a few employees, or the whole demo) at the program's schema level as
// the logon leaves it (the editors read columns the upgrade adds, such as APPD8B.COMPANY_CODE), with
// every change of a test rolled back. `emp` and `other` are the first two of MASTER's employees.
#include "platform/xls/WorkbookWriter.h"
#include "shell/WorkingContext.h"
#include "support/DemoCompany.h"
#include "support/RecordingRunFeedback.h"
#include "support/SqlHelpers.h"

#include <QFile>

#include <gtest/gtest.h>
#include <memory>

namespace maintenance_demo {

struct SmallDemo {
    static payroll::DemoOptions options()
    {
        payroll::DemoOptions o;
        o.employees = 3;
        return o;
    }
};

template <class Options>
class MaintenanceDemoTestOf : public testing_support::RolledBackDemoTest<Options> {
protected:
    using Base = testing_support::RolledBackDemoTest<Options>;
    using Base::conn;
    using Base::undo;

    void SetUp() override
    {
        Base::SetUp();
        if (this->HasFatalFailure())
            return;
        context.IncomeYear = QStringLiteral("2022");
        context.UserId = QStringLiteral("MASTER");
        const QStringList employees = rows("SELECT EMP_NO FROM EMPSERV WHERE USERID = 'MASTER' ORDER BY EMP_NO");
        ASSERT_GE(employees.size(), 2);
        emp = employees[0];
        other = employees[1];
    }
    QStringList rows(const char* sql, const QVariantMap& binds = {}) { return testing_support::column(*conn, QString::fromLatin1(sql), binds); }
    void exec(const char* sql, const QVariantMap& binds = {}) { testing_support::exec(*conn, QString::fromLatin1(sql), binds); }

    // Pay that a generation turns into PROFIT 1000 (a share option) and GRATUITY1 to GRATUITY5 of 100
    // to 500 for the employee.
    void addProfitAndLumpSums(const QString& empNo)
    {
        const QVariantMap e{{"E", empNo}};
        exec("DELETE FROM APPD8B");
        exec("INSERT INTO APPD8B (EMP_NO, YEAR, GROSS_SOG, DATE_SOG, SHARE_TYPE) VALUES (:E, '2022', 1000, '2015-01-01', 'ESOP')", e);
        exec("INSERT INTO ALLOWNCE (ALLOW_CODE, YEAR, \"DESC\", IS_TAX, BFIELD) VALUES ('G71', '2022', 'Gratuity', '71', NULL), "
             "('G72', '2022', 'Loss of office', '72', NULL), ('G73', '2022', 'Notice', '73', NULL), "
             "('G74', '2022', 'Ex-gratia', '74', NULL), ('G75', '2022', 'Other lump sum', '75', NULL)");
        exec("INSERT INTO P_DTRXAW (EMPCODE, PERIOD, CYCLE, ALLW_DED_CODE, AMOUNT) VALUES (:E, '202203', 'E', 'G71', 100), "
             "(:E, '202203', 'E', 'G72', 200), (:E, '202203', 'E', 'G73', 300), (:E, '202203', 'E', 'G74', 400), "
             "(:E, '202203', 'E', 'G75', 500)",
             e);
    }

    shell::WorkingContext context;
    RecordingRunFeedback feedback;
    QString emp, other;
};

class MaintenanceDemoTest : public MaintenanceDemoTestOf<SmallDemo> {};

// Two workbooks the reader refuses: the readable one cut short, and a file encrypted by its program
// (an OLE container where a workbook is expected).
inline QStringList WriteUnreadableWorkbooks(const QString& readable, const QString& folder)
{
    const QString truncated = folder + QStringLiteral("/cut.xlsx");
    const QString encrypted = folder + QStringLiteral("/locked.xlsx");
    QFile source(readable);
    QFile cut(truncated);
    QFile ole(encrypted);
    EXPECT_TRUE(source.open(QIODevice::ReadOnly) && cut.open(QIODevice::WriteOnly) && ole.open(QIODevice::WriteOnly));
    cut.write(source.readAll().left(300));
    ole.write(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(4096, '\0'));
    return {truncated, encrypted};
}

// The IR8A adjustment workbook as its import reads it: the title line, headers on row 3 (A to X) and
// the rows from 4, each the employee in A and the amounts from B on.
inline void WriteAdjustmentWorkbook(const QString& path, const QList<QStringList>& rows)
{
    xls::WorkbookWriter writer(path);
    writer.setTitleLines({QStringLiteral("Import IR8A Adjustment")});
    writer.setHeaderRow(3);
    QList<xls::WorkbookWriter::Column> columns;
    for (int c = 0; c < 24; ++c)
        columns.append({QString(QChar(u'A' + c))});
    writer.setColumns(columns);
    for (const QStringList& row : rows)
        writer.addRow(QVariantList(row.cbegin(), row.cend()));
    EXPECT_TRUE(writer.close()) << writer.errorString().toStdString();
}

} // namespace maintenance_demo

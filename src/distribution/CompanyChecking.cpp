// The company checking export of the pay-history report form: every pay record of the income year
// beside the company that the employee's career history gives for its month.
#include "distribution/QRFormEmpYTD1.h"

#include "common/GlobalFunctions.h"
#include "platform/db/Query.h"
#include "platform/paths/Paths.h"
#include "platform/xls/WorkbookWriter.h"
#include "shell/UserEmployees.h"
#include "shell/WorkingContext.h"

#include <QDate>
#include <QHash>
#include <vector>

namespace {

struct CareerRow {
    QDate effective;
    QString company;
};

QDate dateOf(const QVariant& value) {
    return value.toDate().isValid() ? value.toDate()
                                    : QDate::fromString(value.toString().left(10), Qt::ISODate);
}

} // namespace

RunResult TQRFormEmpYTD1::ExportCompanyCheckingReport(const QString& fileName) {
    // The career rows of every employee in the order of their index, read once.
    db::Query career(conn_);
    career.setSql(QStringLiteral("SELECT EMP_CODE, PAY_EFFECTIVE_DATE, COMPANY FROM EMP_PROS "
                                 "ORDER BY EMP_CODE, PAY_EFFECTIVE_DATE, CODE"));
    QHash<QString, std::vector<CareerRow>> careers;
    if (!career.openEach([&career, &careers] {
            careers[career.asString(QStringLiteral("EMP_CODE"))].push_back(
                {dateOf(career.value(QStringLiteral("PAY_EFFECTIVE_DATE"))),
                 career.asString(QStringLiteral("COMPANY"))});
            return true;
        }))
        return RunResult::Failure(career.lastError());

    db::Query pay(conn_);
    pay.addLine(QStringLiteral("SELECT  EMPCODE,PERIOD,CYCLE,COMPANY FROM P_HTRX"));
    pay.addLine(QStringLiteral("WHERE PERIOD>=:PERIOD1 AND PERIOD<=:PERIOD2"));
    // Every company's records, so that misbooked ones can be found, but never an employee that the
    // user's access query keeps from the user.
    if (!context_.AccessFilter.trimmed().isEmpty()) {
        pay.addLine(QStringLiteral("AND EMPCODE IN (SELECT EMPLOYEE.EMP_NO"));
        shell::AppendUserEmployees(pay, context_, {false, false});
        pay.addLine(QStringLiteral(")"));
    }
    pay.addLine(QStringLiteral("ORDER BY EMPCODE,PERIOD,CYCLE"));
    pay.bind(QStringLiteral("PERIOD1"), context_.IncomeYear + QStringLiteral("01"));
    pay.bind(QStringLiteral("PERIOD2"), context_.IncomeYear + QStringLiteral("12"));

    using Kind = xls::WorkbookWriter::Kind;
    xls::WorkbookWriter writer(paths::mapWindowsPath(fileName));
    writer.setColumns({{QStringLiteral("EMPCODE")},
                       {QStringLiteral("PERIOD")},
                       {QStringLiteral("CYCLE")},
                       {QStringLiteral("COMPANY")},
                       {QStringLiteral("COMPANY_FROM_CAREER")},
                       {QStringLiteral("MATCH"), Kind::Boolean}});
    writer.setFontSize(13);
    writer.setFitToContent();
    const bool read = pay.openEach([&pay, &careers, &writer] {
        const QString empCode = pay.asString(QStringLiteral("EMPCODE"));
        const QString period = pay.asString(QStringLiteral("PERIOD"));
        const QString company = pay.asString(QStringLiteral("COMPANY"));
        const QDate monthEnd = MakeMonthDate(period.mid(4, 2).toInt(), period.left(4).toInt(), 0);
        QVariant fromCareer;
        QVariant match;
        const auto found = careers.constFind(empCode);
        if (found != careers.constEnd() && !found->empty()) {
            // The latest row in force at the month's end; before the first row, the first row.
            const CareerRow* row = &found->front();
            for (const CareerRow& r : *found)
                if (r.effective.isValid() && monthEnd.isValid() && r.effective <= monthEnd)
                    row = &r;
            fromCareer = row->company;
            match = company == row->company;
        }
        writer.addRow({empCode, period, pay.asString(QStringLiteral("CYCLE")), company, fromCareer, match});
        return true;
    });
    if (!read)
        return RunResult::Failure(pay.lastError());
    if (!writer.close())
        return RunResult::Failure(writer.errorString());
    return RunResult::Success();
}

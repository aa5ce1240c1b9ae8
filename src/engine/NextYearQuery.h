#pragma once
// The SQL of the run's per-period query: pay-item sums per employee, period and pay code for the
// first employee loop, bonus sums per employee and period for the next-year loop. In a
// multi-company run only the pay periods of the run's company count. The run binds :PERIOD1 and
// :PERIOD2 itself.
#include <QChar>
#include <QString>
#include <QStringList>
#include <QVariantMap>

struct PeriodQueryText {
    QStringList lines;
    QVariantMap binds;  // COMPANY_CODE in a multi-company run
};

// Kind "0" gives the pay-item sums, any other character the bonus sums; an empty company code is a
// single-company run.
PeriodQueryText BuildNextYearQuery(QChar kind, const QString& companyCode);

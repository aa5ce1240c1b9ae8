#pragma once
// Gains from share options of the income year (APPD8B) on the employee's income-year record.
#include "Ir8aRecord.h"

#include <QDate>
#include <QString>
#include <vector>

namespace db {
class Connection;
}

struct ShareGainRow {
    QString EMP_NO;
    Currency GROSS_SOG;
    QDate DATE_SOG;
    QString SHARE_TYPE;
};

// The year's APPD8B rows with a gain, ordered by employee; in multi-company mode (a company code
// given) only the company's rows.
bool LoadShareGains(db::Connection& conn, const QString& year, const QString& companyCode,
                    std::vector<ShareGainRow>& rows, QString* error);

// Adds the employee's gains: an "ESOW" plan or a grant from 1 January 2003 on goes to PROFIT and
// PROFIT_AFTER_2003; an older grant of another plan only to PROFIT_BEFORE_2003, and only when the
// employee's Appendix 8A main row has id_nos "E". Then both date columns are rounded; PROFIT is not.
void AddShareOptionGains(Ir8aRecord& record, const std::vector<ShareGainRow>& rows, bool mainRowIdNosE,
                         bool roundDown);

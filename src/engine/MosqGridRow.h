#pragma once
// A row of the MOSQ overwrite grid: the year's CONTR_FUND split of one employee with the employee's
// name, and the user's edits of its two parts. The two parts always add up to the total.
#include "MosqSplit.h"

#include <QString>

struct MosqGridRow {
    ContrFundRow fund;
    QString EMP_NAME;
};

// The user set the MOSQ part: MENDAKI takes the rest of the total, and the row becomes the user's own
// ("T"), so the next rebuild keeps it. False, the row unchanged, with the reason in *error when the
// part is negative or above the total.
bool SetMosqPart(MosqGridRow& row, Currency mosq, QString* error);
// The same for the MENDAKI part; MOSQ takes the rest.
bool SetMendakiPart(MosqGridRow& row, Currency mendaki, QString* error);

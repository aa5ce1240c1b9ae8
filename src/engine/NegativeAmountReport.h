#pragma once
// The "Negative amount Checking Report " over the user's P_HIST1 rows that a generation run logged:
// one line per negative pay item with the employee's number and name, the item's description and
// its amount. The engine only builds it; an interactive caller previews it when it frees the engine.
#include "platform/report/Report.h"

#include <QString>

namespace db {
class Connection;
}

class NegativeAmountReport {
public:
    NegativeAmountReport();
    NegativeAmountReport(const NegativeAmountReport&) = delete;
    NegativeAmountReport& operator=(const NegativeAmountReport&) = delete;

    // Reads the user's P_HIST1 rows in index order (an employee missing from EMPLOYEE prints with an
    // empty name). False with `error` when they cannot be read.
    bool Load(db::Connection& conn, const QString& userId, const QString& companyName, QString* error);
    int RowCount() const { return rows_.rowCount(); }

    report::Layout ppReportRPT;

private:
    report::MemoryDataSource rows_;
    report::Element* companyLabel_ = nullptr;
};

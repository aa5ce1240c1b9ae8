#pragma once
// The printed list of an API submission's employees: Letter, 6.35 mm margins, one line per report
// row with a check box per document kind, empty dates blank.
#include "platform/report/MemoryDataSource.h"
#include "platform/report/Report.h"

#include <QVariantMap>
#include <vector>

class ApiReportLayout {
public:
    ApiReportLayout();
    ApiReportLayout(const ApiReportLayout&) = delete;
    ApiReportLayout& operator=(const ApiReportLayout&) = delete;

    // The rows to print, in the order given.
    void SetRows(const std::vector<QVariantMap>& rows);
    int RowCount() const { return rows_.rowCount(); }

    report::Layout ppReport1;
    report::Element* ppLabelTitle = nullptr;
    report::Element* ppLabelQueryName = nullptr;
    report::Element* ppLabelUser = nullptr;

private:
    report::MemoryDataSource rows_;
};

#pragma once
// The query generator's printed listing ("Query Listing : " + the description): the employees a
// selection matches with department, category, hire and termination dates, and "Total Employee".
#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "shell/WorkingContext.h"

#include <QWidget>

class TFormQueryRpt : public QWidget {
    Q_OBJECT
public:
    // The layout reads DataSource1 (EMP_NO, EMP_NAME, DEPARTMENT, CATEGORY, HIRED_DATE,
    // TERMINATION_DATE); the form is never shown.
    TFormQueryRpt(const QString& description, const QString& companyName, QWidget* parent = nullptr);

    report::Layout ppReport1;
    report::MemoryDataSource DataSource1;

private:
    void buildLayout(const QString& description, const QString& companyName);
};

// The listing's statement for the code: the user's employees with the code's condition, the access
// filter and the order ("employee.EMP_NO" or "employee.emp_name"). False after the engine's message
// when the condition is refused.
bool SetQueryListingStatement(db::Query& query, const shell::WorkingContext& context, const QString& code,
                              const QString& orderBy);

// Fills the rows of the employees employed in the income year by their pay group's dates. False
// after the database's message when the statement fails.
bool LoadQueryListing(db::Query& query, const shell::WorkingContext& context, report::MemoryDataSource& rows);

// "C:\TEMP\QUERY.SQL": the statement as it runs, for support.
bool SaveQueryStatement(const db::Query& query);

// Preview of the generator: the listing to its preview window; the support account also gets the
// statement saved. False when nothing was previewed.
bool RunQueryListing(db::Connection& conn, const shell::WorkingContext& context, const QString& code,
                     const QString& description, const QString& orderBy);

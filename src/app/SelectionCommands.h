#pragma once
// The main window's "&Query" commands of the selection tools, one entry function each, on the
// company connection and the working context. Each returns what the main window shows afterwards.
#include "platform/db/Connection.h"
#include "shell/WorkingContext.h"

#include <QString>
#include <functional>

struct SelectionCommandResult {
    bool selectionChanged = false;
    QString statusQuery;    // status panel 3, when the selection changed
    QString statusEmpSize;  // status panel 2 after the recount ("Emp Size : n"); empty when not recounted
    int employeeCount = -1; // the recounted number; -1 when not recounted
    QString statusCoReg;    // status panel 4, when the registration number was set
    QString caption;        // the window caption, when it changed
};

// "Query Expert": the query generator; the employees are recounted afterwards in every case.
SelectionCommandResult RunQueryGenerator(db::Connection& conn, shell::WorkingContext& context);
// "Adhoc Query".
SelectionCommandResult RunAdhocQuery(db::Connection& conn, shell::WorkingContext& context);
// "Quick Search By NRIC": a read-only look-up; the chosen row is not used.
void RunQuickSearchByNric(db::Connection& conn, const shell::WorkingContext& context);

// "Select Company" (multi-company mode only; otherwise nothing happens). `runParameters` runs the
// main window's Parameters command when the chosen company's IRAS parameters are missing.
SelectionCommandResult RunSelectCompany(db::Connection& conn, shell::WorkingContext& context,
                                        const std::function<void()>& runParameters);
// "&Parameter - Company Selection": only the registration number changes.
SelectionCommandResult RunParameterCompanySelection(db::Connection& conn, shell::WorkingContext& context);

// Recounts the user's selected employees into the status text (a refused selection shows its error).
QString RecountEmpSize(db::Connection& conn, const shell::WorkingContext& context, int* count = nullptr);

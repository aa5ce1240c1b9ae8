#pragma once
// The logged-in state that every subsystem reads: income year, user, rights, selection filters and
// company. The main window owns the one instance of the run and hands it down to what it starts;
// nothing reads it through the window's widgets or a global.
#include <QDate>
#include <QString>

namespace shell {

class WorkingContext {
public:
    // The values of the main window's creation: income year 2022, assessment year 2023.
    WorkingContext();

    // The income year is kept once; everything else about the year is derived from it.
    int IncomeYearNo() const { return IncomeYear.toInt(); }
    // The year of assessment follows the income year.
    QString AssessmentYear() const { return QString::number(IncomeYearNo() + 1); }
    // The first and last payroll period of the income year: IncomeYear + "01" and + "12".
    QString FirstPeriod() const { return IncomeYear + QStringLiteral("01"); }
    QString LastPeriod() const { return IncomeYear + QStringLiteral("12"); }
    // The main window's hidden period edit, which the period selections and several subsystems read.
    QString EditPeriod() const { return LastPeriod(); }
    QDate YearStart() const { return QDate(IncomeYearNo(), 1, 1); }
    QDate YearEnd() const { return QDate(IncomeYearNo(), 12, 31); }

    QString IncomeYear;

    QString UserId;
    QString AccessFilter;     // the user's access query; empty: no limit
    QString SelectionFilter;  // QueryFilter followed by CompanyFilter (multi-company), or the ad-hoc condition
    QString QueryFilter;      // the chosen stored selection alone
    QString CompanyFilter;    // the chosen company in multi-company mode
    QString QueryName;
    QString QueryDescription;

    QString HideWageRight;    // "T", "Q", or anything else for no hiding
    QString HideWageFilter;   // the login's condition for HideWageRight (HideWageQueryFilter); empty: none
    QString ViewDataRight;
    QString ApiRight;

    bool MultiCompany = false;
    QString SelectedCompany;
    QString SelectedCompanyName;
    QString ActiveCompanyCode;
    QString CompanyName;
    QString CoReg;

    qint16 PrinterIndex = -1;  // -1: the system's default printer
    QDate PrintDate;
    QString WorkFolder;
    QString CipherMethod;
    QString PayHistoryKind;

    // Read by other subsystems and never set: they keep these values for the whole run.
    QString PeriodText;
    bool ShowMedical = false;
    QString ClientCode;
    QString ClientName;
    QString ExtraAllowance1;
    QString ExtraAllowance2;
    QString ExtraAllowance3;
};

} // namespace shell

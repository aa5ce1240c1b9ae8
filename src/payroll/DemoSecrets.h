#pragma once
// The fixed secrets and users of the demo installation. They are demo values only, listed in the
// README; a real installation takes its secrets from the payroll installation it works with.
#include <QMap>
#include <QString>
#include <QStringList>
#include <vector>

namespace payroll {

// The plain texts behind the private settings.
struct DemoPasswords {
    QString payrollUser;         // PENDRA8, 11 letters
    QString admin;               // ADSSYS, 5 letters and 4 digits; also the free-table password
    QString admin2019;           // ADSSYS of "@2019" dictionaries
    QString desKey;              // 7 characters
    QString support;             // the support account OVERLORD
    QString consolidatedAdmin;   // ADSSYS of the consolidated rights database
    QString securityTable;       // PASS and PASSTBL of free-table companies
};
const DemoPasswords& demoPasswords();

// Every key of kovra-private.ini with its demo value.
QMap<QString, QString> demoPrivateSettings();

// A payroll user of the demo companies (table PASS) with the menus granted or denied in PASSTBL.
struct DemoUser {
    QString id;
    QString password;  // stored as typed
    QString name;
    QString hideWage;  // "N", "T" or "Q"
    QString viewData;  // "T" or "F"
    QString query;     // "T": the user's PQUERY rows limit the employees
    QStringList granted;
    QStringList denied;
};
const std::vector<DemoUser>& demoUsers();
// The master account's password (PAYPARA1.MASTER), stored as typed.
QString demoMasterPassword();

} // namespace payroll

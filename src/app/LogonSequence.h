#pragma once
// The logon of the company picker: warnings, connection, schema upgrade, API settings, the login,
// the access check, the user's work rows, and the main window shown modally until the user closes it.
#include "platform/db/Connection.h"

#include <QDate>
#include <QString>
#include <optional>

class TFormCompany;

// The whole logon for the picker's highlighted company; the picker shows again afterwards unless the
// program was asked to end.
void RunLogonSequence(TFormCompany& picker);

// The secrets every logon needs, read before the company is connected: the payroll database user's
// password (returned) and the administrator password. Nothing, with the text naming the missing key
// and the private settings file in `error`, when one cannot be read.
std::optional<QString> RequireLogonSecrets(QString* error);
// The logon's IRDX8A fix: rows with no residence value (0 or empty) lose their furniture indicator.
// False after the error was shown.
bool ClearFurnitureOfEmptyResidences(db::Connection& conn);

// True (with the message shown) when the submitter program in the program folder is dated before
// 16 December 2020.
bool WarnOutdatedSubmitter();
// True (with the three-line message shown) when PAYPARA's version is not exactly 9.28. False with
// the driver's message in `error` when PAYPARA cannot be read.
bool WarnOutdatedDatabase(db::Connection& conn, QString* error);
// The three IRASAPI_SETUP rows: API_URL and API_CLIENTID from the private settings, API_CLIENTSECRET
// empty (the secret stays in the private settings). Found rows are overwritten, missing ones added.
bool UpsertApiSetup(db::Connection& conn, QString* error = nullptr);
// Multi-company mode: COMDLL.DLL in the program folder and more than one PAYPARA2 row.
bool DecideMultiCompany(db::Connection& conn);
// The logon's access check: "PayHistory1", failing that "Processitem", from the consolidated rights
// when connected, else from the company's PASSTBL.
bool UserMayRunProgram(const QString& userId);

inline constexpr const char* NoAccessText =
    "Sorry, you do not have access for IRAS application.\nThe application will terminated.";

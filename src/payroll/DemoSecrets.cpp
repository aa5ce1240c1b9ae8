/*
 * Holds the demo installation's passwords, private settings and users as values built in code. The
 * plain passwords are the common source: the settings map copies some of them as they are and
 * stores others encrypted under the DES key that the same map carries. The password and user
 * tables are built on the first call and then handed out by reference, while the settings map is
 * built afresh for each caller.
 */
#include "DemoSecrets.h"

#include "platform/settings/PrivateSettings.h"
#include "common/StoredPasswords.h"

namespace payroll {

const DemoPasswords& demoPasswords()
{
    // The values reach the fields of DemoPasswords by position alone. All seven are strings, so
    // reordering the struct without this list still compiles and mixes up the passwords.
    static const DemoPasswords passwords{
        QStringLiteral("DemoPayroll"),     QStringLiteral("Kovra2022"),  QStringLiteral("2019@Demo2022^"),
        QStringLiteral("Dem0Key"),         QStringLiteral("Overlord#22"), QStringLiteral("Consol2022"),
        QStringLiteral("SecTbl2022"),
    };
    return passwords;
}

QMap<QString, QString> demoPrivateSettings()
{
    const DemoPasswords& p = demoPasswords();
    QMap<QString, QString> values;
    values[PrivateSettings::PayrollUserPassword] = p.payrollUser;
    values[PrivateSettings::AdminPassword] = p.admin;
    values[PrivateSettings::AdminPassword2019] = p.admin2019;
    values[PrivateSettings::DesKey] = p.desKey;
    // These three are encrypted under the key stored as DesKey above, so both change together when
    // the key is changed. If the encryption yields no value, the setting becomes an empty string.
    values[PrivateSettings::SupportPasswordHex] = EncryptDesHex(p.support, p.desKey).value_or(QString());
    values[PrivateSettings::ConsolidatedAdminPasswordHex] = EncryptDesHex(p.consolidatedAdmin, p.desKey).value_or(QString());
    values[PrivateSettings::SecurityTablePasswordHex] = EncryptDesHex(p.securityTable, p.desKey).value_or(QString());
    values[PrivateSettings::CipherAlphabet] =
        QStringLiteral("./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    values[PrivateSettings::CipherStartKey] = QStringLiteral("19245");
    values[PrivateSettings::CipherMultiplier] = QStringLiteral("52845");
    values[PrivateSettings::CipherAddend] = QStringLiteral("22719");
    values[PrivateSettings::ApiUrl] =
        QStringLiteral("https://iras-api.demo.invalid/iras/prod/EmpIncomeRecords/submit");
    values[PrivateSettings::ApiClientId] = QStringLiteral("5d0c7a3e-91b2-4f6d-8e14-2a7c9b3f0d61");
    values[PrivateSettings::ApiClientSecret] =
        QStringLiteral("Demo0Secret1Kovra2Iras3Api4Only5NotForUse6Anywher7");
    values[PrivateSettings::ApiCallbackUrl] = QStringLiteral("https://kovra-iras.demo.invalid/corppass/callback");
    values[PrivateSettings::ApiSignIn] = QStringLiteral("browser");
    values[PrivateSettings::ApiConnectTimeoutSeconds] = QStringLiteral("15");
    values[PrivateSettings::ApiRequestTimeoutSeconds] = QStringLiteral("120");
    values[PrivateSettings::SupportAccount] = QStringLiteral("OVERLORD");
    values[PrivateSettings::MailPdfOwnerPassword] = QStringLiteral("plumb..80246");
    return values;
}

const std::vector<DemoUser>& demoUsers()
{
    // Each row follows the field order of DemoUser, ending with the menus granted and then those
    // denied. HRUSER is the one user with the query flag set, and VIEWER has neither menu list
    // filled.
    static const std::vector<DemoUser> users = {
        {"ADMIN", "Admin#2022", "Payroll Administrator", "N", "F", "F",
         {"PayHistory1", "Processitem", "Employee1", "Report1"}, {}},
        {"HRUSER", "Hr#2022", "HR Officer", "T", "F", "T", {"PayHistory1"}, {"Processitem"}},
        {"CLERK", "Clerk#2022", "Payroll Clerk", "Q", "T", "F", {"Processitem"}, {"PayHistory1"}},
        {"AUDITOR", "Audit#2022", "Auditor", "N", "T", "F", {"Report1"}, {"PayHistory1", "Processitem"}},
        {"VIEWER", "View#2022", "Viewer", "N", "T", "F", {}, {}},
    };
    return users;
}

QString demoMasterPassword() { return QStringLiteral("Master#2022"); }

} // namespace payroll

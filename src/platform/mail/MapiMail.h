#pragma once
// The call into the mail library (RWEmail) that sends one message through the user's mail profile:
// the library is loaded from the program folder first, then the normal search path, called once
// and unloaded again.
#include <QString>
#include <QtGlobal>

namespace mail {

// The nine arguments of SendMAPIMail, texts in UTF-8; an empty path where a file is missing.
struct TMailSetting {
    quintptr window = 0;  // the main window's handle
    QString recipient;
    QString subject;
    QString bodyFile;
    QString ir8a;  // or, for a password mail, the password file
    QString ir8s;
    QString app8a;
    QString app8b;
    QString payHistory;
};

struct [[nodiscard]] MapiCallResult {
    bool called = false;  // false when the library or its SendMAPIMail could not be found
    quint32 code = 0;     // what SendMAPIMail returned, 0 when the message went
    QString error;        // "Unable to load DLL " + the library's name when it was not called
};

// `library` is the Windows name, "RWEmail.DLL"; the file loaded is libRWEmail.so.
MapiCallResult CallSendMapiMail(const QString& library, const TMailSetting& settings);

}  // namespace mail

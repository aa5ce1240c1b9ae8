#pragma once
// The checks an Appendix 8A record (IRDX8A) passes before it is stored, for the first address and
// for the second: errors refuse the store, messages are shown and the store goes on.
#include <QList>
#include <QString>
#include <QVariantMap>

namespace db {
class Connection;
class PreparedQueries;
}

namespace maintenance {

struct Appendix8AFinding {
    bool error = false;  // refuses the store; otherwise a message
    QString text;
    bool operator==(const Appendix8AFinding&) const = default;
};

struct Appendix8ACheckContext {
    QString IncomeYear;
    bool MultiCompany = false;
    int RecordYear = 0;
    bool Original = true;  // the record's document is the original
    QString LookupEmpNo;   // the employee chosen in the editor
    // The employee's facts for the Section 45 reminder.
    QString NewIc;
    QString PassportNo;
    QString OccupationDesc;    // CODE "OCU" of the employee's occupation
    QString NationalityClaim;  // N1CLAIM of CODE "NAT" of the employee's nationality
};

// Fills the employee's facts of the context (the occupation of the user's EMPSERV row); false with
// the error when they cannot be read.
bool LoadSection45Facts(db::Connection& connection, const QString& userId, const QString& empNo,
                        Appendix8ACheckContext& context, QString* error);
bool LoadSection45Facts(db::PreparedQueries& queries, const QString& userId, const QString& empNo,
                        Appendix8ACheckContext& context, QString* error);

// The first-address record (columns by their IRDX8A names): the findings in order, ending at the
// first error. Past the tax-borne checks, the amount of the tax basis not chosen is set to 0.
QList<Appendix8AFinding> CheckFirstAddressRecord(QVariantMap& record, const Appendix8ACheckContext& context);
// The second-address record: the residence and furniture checks only.
QList<Appendix8AFinding> CheckSecondAddressRecord(const QVariantMap& record, const Appendix8ACheckContext& context);

} // namespace maintenance

#pragma once
// The rows the query generator edits: selection headers (QUERYHD), their condition lines (QUERY) and
// the field dictionary (RTABLE) the lines pick their fields from. Every value is bound; a line is
// stored only when its pieces are ones the selection engine accepts (a dictionary field, a known
// operator, plain brackets, AND/OR/blank as relation).
#include "platform/db/Connection.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace shell {

struct QueryHeader {
    QString code;
    QString description;
    QString userId;  // owner; empty for a header nobody owns
    QString option;  // "E" exclusive, empty shared
};

struct QueryLine {
    qint64 id = 0;  // 0 until the line is stored
    QString status;
    int fieldNo = 0;  // 0: no field chosen
    QString description;
    QString op;
    QString value;
    QString status2;
    QString relation;
    QString type;
    QString field;
};

struct QueryField {
    int no = 0;
    QString heading;
    QString field;
    QString type;
};

// The operators as the line grid lists them; "Like" is stored as "%".
const QStringList& QueryOperatorCaptions();
QString StoredOperator(const QString& caption);
QString OperatorCaption(const QString& stored);

// The dictionary's EMPLOYEE and EMPSERV fields numbered above 0, in NO2 order.
bool LoadQueryFields(db::Connection& conn, std::vector<QueryField>* fields, QString* error);
// The headers a user may open: the own exclusive ones and every shared one, without the reserved
// codes, in code order.
bool LoadQueryHeaders(db::Connection& conn, const QString& userId, std::vector<QueryHeader>* headers, QString* error);
bool LoadQueryLines(db::Connection& conn, const QString& code, std::vector<QueryLine>* lines, QString* error);

// The message refusing a line the engine would not accept; empty when the line may be stored.
QString QueryLineRefusal(const QString& code, const QueryLine& line, const std::vector<QueryField>& fields);

// Adds the header; the database refuses a code that exists already.
bool InsertQueryHeader(db::Connection& conn, const QueryHeader& header, QString* error);
bool UpdateQueryHeader(db::Connection& conn, const QueryHeader& header, QString* error);
// Stores the line under the header's code, owner and option (a new line gets its id).
bool PostQueryLine(db::Connection& conn, const QueryHeader& header, QueryLine& line, QString* error);
bool DeleteQueryLine(db::Connection& conn, qint64 id, QString* error);
// Every line of the code gets the owner and option.
bool SetQueryLinesOwner(db::Connection& conn, const QString& code, const QString& userId, const QString& option,
                        QString* error);

} // namespace shell

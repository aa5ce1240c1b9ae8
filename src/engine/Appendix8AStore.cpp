#include "Appendix8AStore.h"

#include "platform/db/Query.h"

namespace {

bool readRows(db::Query& q, std::vector<Appendix8ARow>& rows, QString* error)
{
    if (!q.open()) {
        if (error)
            *error = q.lastError();
        return false;
    }
    for (bool more = q.first(); more && !q.eof(); more = q.next()) {
        QVariantMap values;
        for (const QString& f : q.fieldNames())
            values.insert(f.toUpper(), q.value(f));
        rows.emplace_back(values);
    }
    return true;
}

bool execute(db::Query& q, QString* error)
{
    if (q.exec())
        return true;
    if (error)
        *error = q.lastError();
    return false;
}

} // namespace

QString QuotedColumn(const QString& column)
{
    QString name = column;
    return QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

Appendix8AStore::Appendix8AStore(db::Connection& conn, Appendix8AKey key) : conn_(conn), key_(std::move(key)) {}

bool Appendix8AStore::Open(QString* error)
{
    columns_.clear();
    db::Query q(conn_);
    q.setSql(QStringLiteral("SELECT name FROM pragma_table_info('IRDX8A')"));
    if (!q.open()) {
        if (error)
            *error = q.lastError();
        return false;
    }
    for (bool more = q.first(); more && !q.eof(); more = q.next())
        columns_.insert(q.value(0).toString().toUpper());
    if (columns_.isEmpty()) {
        if (error)
            *error = QStringLiteral("The table IRDX8A does not exist.");
        return false;
    }
    return true;
}

QString Appendix8AStore::mainCondition() const
{
    QString sql = QStringLiteral("EMPCODE = :EMPCODE AND YEAR = :YEAR AND REC_ID = 'O' AND "
                                 "COALESCE(DOCUMENT, '') = COALESCE(:DOCUMENT, '') AND COALESCE(REVISION, 0) = :REVISION");
    if (key_.multiCompany)
        sql += QStringLiteral(" AND COMPANY_CODE = :COMPANY_CODE");
    return sql;
}

void Appendix8AStore::bindMain(QVariantMap& binds, const QString& empNo) const
{
    binds.insert(QStringLiteral("EMPCODE"), empNo);
    binds.insert(QStringLiteral("YEAR"), key_.year);
    binds.insert(QStringLiteral("DOCUMENT"), key_.document);
    binds.insert(QStringLiteral("REVISION"), key_.revision);
    if (key_.multiCompany)
        binds.insert(QStringLiteral("COMPANY_CODE"), key_.companyCode);
}

std::optional<Appendix8ARow> Appendix8AStore::FindMain(const QString& empNo, QString* error) const
{
    db::Query q(conn_);
    q.setSql(QStringLiteral("SELECT * FROM IRDX8A WHERE ") + mainCondition() +
             QStringLiteral(" ORDER BY COALESCE(REC_COUNT_ID, 0) LIMIT 1"));
    QVariantMap binds;
    bindMain(binds, empNo);
    q.bindAll(binds);
    std::vector<Appendix8ARow> rows;
    if (!readRows(q, rows, error) || rows.empty())
        return std::nullopt;
    return rows.front();
}

std::optional<Appendix8ARow> Appendix8AStore::FindRecord(const QString& empNo, const QString& recId,
                                                         const QString& document, QString* error) const
{
    db::Query q(conn_);
    q.setSql(QStringLiteral("SELECT * FROM IRDX8A WHERE EMPCODE = :EMPCODE AND YEAR = :YEAR AND REC_ID = :REC_ID AND "
                            "COALESCE(DOCUMENT, '') = COALESCE(:DOCUMENT, '') AND COALESCE(REVISION, 0) = :REVISION "
                            "ORDER BY COALESCE(REC_COUNT_ID, 0) LIMIT 1"));
    q.bind(QStringLiteral("EMPCODE"), empNo);
    q.bind(QStringLiteral("YEAR"), key_.year);
    q.bind(QStringLiteral("REC_ID"), recId);
    q.bind(QStringLiteral("DOCUMENT"), document);
    q.bind(QStringLiteral("REVISION"), key_.revision);
    std::vector<Appendix8ARow> rows;
    if (!readRows(q, rows, error) || rows.empty())
        return std::nullopt;
    return rows.front();
}

bool Appendix8AStore::AppendMain(const QString& empNo, QString* error)
{
    if (key_.multiCompany && key_.companyCode.trimmed().isEmpty()) {
        if (error)
            *error = QStringLiteral("CompanyCode is blank!. Please select the company to generate the IRAS record.");
        return false;
    }
    db::Query q(conn_);
    QString columns = QStringLiteral("EMPCODE, YEAR, REC_ID, DOCUMENT, REC_COUNT_ID, REVISION, RECORDID");
    QString values = QStringLiteral(":EMPCODE, :YEAR, 'O', :DOCUMENT, 1, :REVISION, 0");
    if (key_.multiCompany) {
        columns += QStringLiteral(", COMPANY_CODE");
        values += QStringLiteral(", :COMPANY_CODE");
    }
    q.setSql(QStringLiteral("INSERT INTO IRDX8A (") + columns + QStringLiteral(") VALUES (") + values + QLatin1Char(')'));
    QVariantMap binds;
    bindMain(binds, empNo);
    q.bindAll(binds);
    return execute(q, error);
}

bool Appendix8AStore::UpdateMain(const QString& empNo, const QVariantMap& values, QString* error)
{
    if (values.isEmpty())
        return true;
    QStringList sets;
    QVariantMap binds;
    int n = 0;
    for (auto it = values.begin(); it != values.end(); ++it) {
        const QString name = QStringLiteral("V%1").arg(n++);
        sets << QuotedColumn(it.key()) + QStringLiteral(" = :") + name;
        binds.insert(name, it.value());
    }
    bindMain(binds, empNo);
    db::Query q(conn_);
    // Only the first main row in key order is the employee's; a second one (REC_COUNT_ID 2) is left.
    q.setSql(QStringLiteral("UPDATE IRDX8A SET ") + sets.join(QStringLiteral(", ")) +
             QStringLiteral(" WHERE rowid = (SELECT rowid FROM IRDX8A WHERE ") + mainCondition() +
             QStringLiteral(" ORDER BY COALESCE(REC_COUNT_ID, 0) LIMIT 1)"));
    q.bindAll(binds);
    return execute(q, error);
}

bool Appendix8AStore::AddToMain(const QString& empNo, const QString& column, Currency amount, QString* error)
{
    QString readError;
    std::optional<Appendix8ARow> main = FindMain(empNo, &readError);
    if (!readError.isEmpty()) {
        if (error)
            *error = readError;
        return false;
    }
    if (!main) {
        if (!AppendMain(empNo, error))
            return false;
        main = Appendix8ARow();
    }
    return UpdateMain(empNo, {{column, (main->Amount(column) + amount).toVariant()}}, error);
}

bool Appendix8AStore::DocumentRows(const QString& empNo, std::vector<Appendix8ARow>& rows, QString* error) const
{
    rows.clear();
    db::Query q(conn_);
    q.addLine(QStringLiteral("SELECT * FROM IRDX8A WHERE EMPCODE = :EMPCODE AND YEAR = :YEAR AND "
                             "COALESCE(DOCUMENT, '') = COALESCE(:DOCUMENT, '')"));
    if (key_.multiCompany)
        q.addLine(QStringLiteral("AND COMPANY_CODE = :COMPANY_CODE"));
    q.bind(QStringLiteral("EMPCODE"), empNo);
    q.bind(QStringLiteral("YEAR"), key_.year);
    q.bind(QStringLiteral("DOCUMENT"), key_.document);
    if (key_.multiCompany)
        q.bind(QStringLiteral("COMPANY_CODE"), key_.companyCode);
    return readRows(q, rows, error);
}

bool Appendix8AStore::AmendmentRows(const QString& empNo, std::vector<Appendix8ARow>& rows, QString* error) const
{
    rows.clear();
    db::Query q(conn_);
    q.setSql(QStringLiteral("SELECT * FROM IRDX8A WHERE YEAR = :YEAR AND EMPCODE = :EMP_NO AND REC_ID = 'O' AND "
                            "DOCUMENT = 'A' AND COALESCE(COMPANY_CODE, '') = COALESCE(:COMPANY_CODE, '')"));
    q.bind(QStringLiteral("YEAR"), key_.year);
    q.bind(QStringLiteral("EMP_NO"), empNo);
    q.bind(QStringLiteral("COMPANY_CODE"), key_.multiCompany ? key_.companyCode : QString());
    return readRows(q, rows, error);
}

/*
 * Runs the forms' statements and returns their rows under upper-case column names, so lookups do
 * not depend on the case the driver reports. Single parameter rows come through ReadFirstRow and
 * the records to print through LoadQueryRows. A failed statement and one without rows both give an
 * empty map, so only the error text tells them apart.
 */
#include "FormQueryRows.h"

#include "platform/db/Query.h"
#include "shell/WorkingContext.h"

QVariantMap ReadFirstRow(db::Connection& connection, const QString& sql, const QVariantMap& binds,
                         QString& error) {
    db::Query q(connection);
    q.setSql(sql);
    q.bindAll(binds);
    QVariantMap row;
    if (!q.open()) {
        error = q.lastError();
        return row;
    }
    if (q.eof())
        return row;
    // A column holding NULL still gets its key, so a row that was found does not look like a
    // missing one.
    for (const QString& field : q.fieldNames())
        row.insert(field.toUpper(), q.value(field));
    return row;
}

RunResult LoadQueryRows(db::Query& query, report::MemoryDataSource& rows,
                        const std::function<bool(const QVariantMap& row)>& keep) {
    // Cleared before the query opens, so that a failure does not leave the rows of an earlier load
    // to be printed.
    rows.clear();
    if (!query.open())
        return RunResult::Failure(query.lastError());
    QStringList fields;
    for (const QString& f : query.fieldNames())
        fields << f.toUpper();
    rows.setFields(fields);
    for (bool more = query.first(); more && !query.eof(); more = query.next()) {
        QVariantList values;
        QVariantMap row;
        // Values are added by position, in the order given to setFields. The map by name is built
        // only for `keep`, which spares the work when there is no filter.
        for (int i = 0; i < fields.size(); ++i) {
            values << query.value(i);
            if (keep)
                row.insert(fields[i], values.last());
        }
        // The test for an empty `keep` must come first, because calling an empty std::function
        // throws.
        if (!keep || keep(row))
            rows.addRow(values);
    }
    return RunResult::Success();
}

void ReadIr8aFormParameters(db::Connection& connection, const shell::WorkingContext& context,
                            QVariantMap& payPara1, QVariantMap& ir8aPara, QStringList& messages, QString& error) {
    payPara1 = ReadFirstRow(connection, QStringLiteral("SELECT * FROM PAYPARA1 WHERE \"YEAR\" = :YEAR LIMIT 1"),
                            {{QStringLiteral("YEAR"), context.IncomeYear}}, error);
    if (payPara1.isEmpty())
        messages << QStringLiteral("Company Year not found!");
    // Year and registration number are fixed by the condition, so COMPANY_CODE decides which row
    // is taken when several match. This statement runs even if the first one failed, and if both
    // fail `error` holds the second message.
    ir8aPara = ReadFirstRow(connection,
                            QStringLiteral("SELECT * FROM IR8APARA WHERE \"YEAR\" = :YEAR AND CO_REG = :CO_REG "
                                           "ORDER BY \"YEAR\", CO_REG, COMPANY_CODE LIMIT 1"),
                            {{QStringLiteral("YEAR"), context.IncomeYear}, {QStringLiteral("CO_REG"), context.CoReg}},
                            error);
    if (ir8aPara.isEmpty())
        messages << QStringLiteral("IRPARA Year not found!");
}

void ApplyChosenCompany(db::Connection& connection, const shell::WorkingContext& context, QVariantMap& company,
                        QStringList& messages, QString& error) {
    if (!context.MultiCompany || context.SelectedCompany.isEmpty())
        return;
    // A separate text is needed because ReadFirstRow leaves its error argument alone on success:
    // testing `error` itself would take an earlier failure for one of this statement.
    QString failed;
    const QVariantMap row = ReadFirstRow(connection, QStringLiteral("SELECT * FROM PAYPARA2 WHERE CODE = :CODE"),
                                         {{QStringLiteral("CODE"), context.SelectedCompany}}, failed);
    if (!failed.isEmpty())
        error = failed;
    else if (row.isEmpty())
        messages << QStringLiteral("Company Name not found !");
    else
        company = row;
}

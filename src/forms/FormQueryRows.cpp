#include "FormQueryRows.h"

#include "platform/db/Query.h"

QVariantMap ReadFirstRow(db::Connection& connection, const QString& sql, const QVariantMap& binds,
                         QString* error) {
    db::Query q(connection);
    q.setSql(sql);
    q.bindAll(binds);
    QVariantMap row;
    if (!q.open()) {
        if (error)
            *error = q.lastError();
        return row;
    }
    if (q.eof())
        return row;
    for (const QString& field : q.fieldNames())
        row.insert(field.toUpper(), q.value(field));
    return row;
}

RunResult LoadQueryRows(db::Query& query, report::MemoryDataSource& rows,
                        const std::function<bool(const QVariantMap& row)>& keep) {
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
        for (int i = 0; i < fields.size(); ++i) {
            values << query.value(i);
            if (keep)
                row.insert(fields[i], values.last());
        }
        if (!keep || keep(row))
            rows.addRow(values);
    }
    return RunResult::Success();
}

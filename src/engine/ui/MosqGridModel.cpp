/*
 * Feeds the MOSQ grid from the CONTR_FUND rows of one year and keeps each row's two parts in step
 * with its total. A column's parse function turns typed text into a value; for the two amounts a
 * field check then runs takePart, which writes both parts and the overwrite mark together.
 * Employee names are not read from these rows: reload fills a hash that the calculated name column
 * looks them up in.
 */
#include "MosqGridModel.h"

#include "engine/MosqGridRow.h"
#include "platform/db/Query.h"
#include "platform/db/RecordSet.h"

namespace {

const QString Code1 = QStringLiteral("CODE1_AMT");
const QString Code2 = QStringLiteral("CODE2_AMT");
const QString Total = QStringLiteral("TOTAL_AMT");
const QString Adjust = QStringLiteral("ADJUST");

MosqGridRow rowOf(const db::RecordSet& set)
{
    MosqGridRow row;
    row.fund.CODE1_AMT = Currency::fromVariant(set.value(Code1));
    row.fund.CODE2_AMT = Currency::fromVariant(set.value(Code2));
    row.fund.TOTAL_AMT = Currency::fromVariant(set.value(Total));
    return row;
}

// Sets one part through `setPart`, which gives the other the rest of the total; a refusal is its
// reason. Entering the part it already holds is no overwrite.
QString takePart(db::RecordSet& set, const QVariant& value, bool (*setPart)(MosqGridRow&, Currency, QString*))
{
    const MosqGridRow before = rowOf(set);
    MosqGridRow row = before;
    QString why;
    if (!setPart(row, Currency::fromVariant(value), &why))
        return why;
    // With a total of 10.00, entering 4.00 as MOSQ makes MENDAKI 6.00 and sets the mark. Entering
    // 4.00 again changes nothing, so a mark the user has removed stays removed.
    if (row.fund.CODE1_AMT == before.fund.CODE1_AMT && row.fund.CODE2_AMT == before.fund.CODE2_AMT)
        return {};
    set.setValue(Code1, row.fund.CODE1_AMT.toVariant());
    set.setValue(Code2, row.fund.CODE2_AMT.toVariant());
    set.setValue(Adjust, QStringLiteral("T"));
    return {};
}

std::optional<QVariant> parseAmount(const QString& typed, QString* why)
{
    const std::optional<Currency> amount = Currency::parse(typed);
    if (amount)
        return amount->toVariant();
    *why = QStringLiteral("\"%1\" is not a valid amount.").arg(typed.trimmed());
    return std::nullopt;
}

std::optional<QVariant> parseMark(const QString& typed, QString* why)
{
    const QString mark = typed.trimmed().toUpper();
    if (mark == QLatin1String("T"))
        return QVariant(mark);
    // Nothing and F both become a null string, a valid value that clears the mark, unlike nullopt,
    // which refuses the entry.
    if (mark.isEmpty() || mark == QLatin1String("F"))
        return QVariant(QMetaType(QMetaType::QString));
    *why = QStringLiteral("Overwrite? takes T or nothing.");
    return std::nullopt;
}

QList<dataui::GridColumn> gridColumns(std::shared_ptr<QHash<QString, QString>> names)
{
    using dataui::GridColumn;
    auto amount = [](const QString& field, const QString& title, bool readOnly) {
        GridColumn c{field, title, GridColumn::Editor::Number};
        c.mask = dataui::amountMask();
        c.parse = parseAmount;
        c.readOnly = readOnly;
        return c;
    };
    GridColumn empNo{QStringLiteral("EMP_NO"), QStringLiteral("EMPLOYEE CODE")};
    empNo.readOnly = true;
    GridColumn empName{QStringLiteral("EMP_NAME"), QStringLiteral("EMP_NAME")};
    // The hash is shared, not copied, so the column shows the names of the latest reload; an
    // employee not in it gets an empty name.
    empName.calculated = [names](const db::RecordSet& set, int row) {
        return QVariant(names->value(set.valueAt(row, QStringLiteral("EMP_NO")).toString()));
    };
    GridColumn adjust{Adjust, QStringLiteral("Overwrite?")};
    adjust.parse = parseMark;
    // The total is what the payroll deducted; only its division and the mark are the user's.
    return {empNo, empName, amount(Code1, QStringLiteral("MOSQ"), false), amount(Code2, QStringLiteral("MENDAKI"), false),
            amount(Total, QStringLiteral("TOTAL"), true), adjust};
}

} // namespace

MosqGridModel::MosqGridModel(db::Connection& connection, QObject* parent)
    : MosqGridModel(connection, new db::RecordSet(connection, QStringLiteral("CONTR_FUND")),
                    std::make_shared<QHash<QString, QString>>(), parent)
{
}

// Takes the row set and the hash ready-made because the base class needs both before any member
// exists. The base is initialized first, so `names` is still intact for gridColumns when names_
// then moves from it.
MosqGridModel::MosqGridModel(db::Connection& connection, db::RecordSet* rows, std::shared_ptr<QHash<QString, QString>> names,
                             QObject* parent)
    : dataui::RecordGridModel(rows, gridColumns(names), parent), conn_(connection), names_(std::move(names))
{
    rows->setParent(this);
    rows->table().setIndexFields(QStringLiteral("EMP_NO"));
    rows->setFieldCheck(Code1, [](db::RecordSet& set, const QVariant& value) { return takePart(set, value, SetMosqPart); });
    rows->setFieldCheck(Code2, [](db::RecordSet& set, const QVariant& value) { return takePart(set, value, SetMendakiPart); });
}

bool MosqGridModel::reload(const QString& year)
{
    error_.clear();
    db::RecordSet& rows = *recordSet();
    // Drops an unposted edit, so callers store it beforehand if it is to be kept.
    rows.cancel();
    names_->clear();
    db::Query q(conn_);
    q.setSql(QStringLiteral("SELECT EMP_NO, EMP_NAME FROM EMPLOYEE"));
    if (!q.open()) {
        error_ = q.lastError();
        // Rows of the previous load would otherwise stay in the grid without their names.
        rows.close();
        return false;
    }
    for (bool more = q.first(); more && !q.eof(); more = q.next())
        names_->insert(q.asString(QStringLiteral("EMP_NO")), q.asString(QStringLiteral("EMP_NAME")));
    rows.table().setFilter(QStringLiteral("YEAR = :YEAR AND CATEGORY = 'MOSQ'"), {{QStringLiteral("YEAR"), year}});
    // The filter is set first, so either call reads only the year asked for. After a failed reload
    // the set is closed, and the next call opens it again.
    const bool ok = rows.isOpen() ? rows.refresh() : rows.open();
    if (!ok) {
        error_ = rows.lastError();
        rows.close();
    }
    return ok;
}

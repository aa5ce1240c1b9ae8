/*
 * Reads, defaults, checks and stores the yearly IRAS parameters held in IR8APARA. A record travels
 * as a ParameterRow, a map from upper-case column name to value that also carries its row id. The
 * free functions work on such rows alone: they build a new year's row, fill gaps, validate and
 * compare. IrasParameterStore does the database work for the year and company in its working
 * context, and each of its writing methods opens its own transaction. PrepareYear ties both halves
 * together, making sure that the year has a row with its gaps filled before the allowance flags
 * are set.
 */
#include "setup/IrasParameters.h"

#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "shell/DbHelpers.h"

namespace setup {

namespace {

const QString Para = QStringLiteral("IR8APARA");
// The names must be in upper case, since rowOf looks them up after upper-casing the field. The
// list also decides how FillEmptyParameters and SameValues treat a column.
const QStringList DateColumns = {QStringLiteral("DIRECTOR_APPROVAL"), QStringLiteral("1998_BONUS_DECLARED"),
                                 QStringLiteral("1997_BONUS_DECLARED"), QStringLiteral("ERIS_DATE")};
const QStringList LogicalColumns = {QStringLiteral("RECALCULATE_CPF"), QStringLiteral("IS_OVERWRITE_HLP"),
                                    QStringLiteral("BOOLEAN1"), QStringLiteral("BOOLEAN2")};

// The month is padded to two digits, so year 2022 and month 1 give 202201 and the periods sort as
// text.
QString period(const QString& year, int month) { return year + QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0')); }

QDate yearEnd(const QString& year) { return QDate(year.toInt(), 12, 31); }

// Blank text counts as empty too, not just null.
bool isEmptyValue(const QVariant& v) { return v.isNull() || v.toString().trimmed().isEmpty(); }

// A row of a query, dates as QDate and logicals as bool (null stays null).
ParameterRow rowOf(const db::Query& q)
{
    // Keys are upper-cased so that lookups don't depend on how the database spells its columns. A
    // date that can't be read becomes a null date, which later counts as empty.
    ParameterRow row;
    for (const QString& field : q.fieldNames()) {
        const QString name = field.toUpper();
        if (DateColumns.contains(name))
            row.insert(name, q.asDate(field).isValid() ? QVariant(q.asDate(field)) : QVariant(QMetaType(QMetaType::QDate)));
        else if (LogicalColumns.contains(name) && !q.isNull(field))
            row.insert(name, q.asBool(field));
        else
            row.insert(name, q.value(field));
    }
    return row;
}

// The where text goes into the statement as it is, so values belong in binds. A failed query gives
// an empty list, just as no match does; only error tells them apart, and it is left untouched on
// success, so callers must pass it in empty.
std::vector<ParameterRow> readRows(db::Connection& conn, const QString& where, const QVariantMap& binds, QString* error)
{
    db::Query q(conn);
    q.setSql(QStringLiteral("SELECT %1 AS %2, * FROM IR8APARA WHERE %3 ORDER BY YEAR, CO_REG, COMPANY_CODE, %4")
                 .arg(db::rowId(conn), QString::fromLatin1(RowIdKey), where, db::insertionOrder(conn)));
    q.bindAll(binds);
    std::vector<ParameterRow> rows;
    if (!q.open()) {
        if (error)
            *error = q.lastError();
        return rows;
    }
    for (bool on = q.first(); on && !q.eof(); on = q.next())
        rows.push_back(rowOf(q));
    return rows;
}

} // namespace

// Plain ASCII letters and digits plus four signs. '@' is not among them, so the parts of an
// address must be checked separately; empty text passes.
bool HasOnlyEmailChars(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool ok = u == '+' || u == '-' || u == '.' || u == '_' || (u >= '0' && u <= '9') ||
                        (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
        if (!ok)
            return false;
    }
    return true;
}

bool IsValidEmail(const QString& s)
{
    if (!s.contains('@') || s.contains(QLatin1String("..")) || s.contains(QLatin1String("@@")) ||
        s.contains(QLatin1String(".@")) || s.startsWith('.') || s.startsWith('@'))
        return false;
    const int at = s.indexOf('@');
    const QString name = s.left(at);
    const QString domain = s.mid(at + 1);
    if (name.isEmpty() || domain.size() < 5)
        return false;
    const int dot = domain.indexOf('.');
    // 1-based position of the first dot no later than the domain's length minus 2.
    if (dot < 0 || dot + 1 > domain.size() - 2)
        return false;
    return HasOnlyEmailChars(name) && HasOnlyEmailChars(domain);
}

// A column that the row lacks reads as null and so gives empty text, which lets callers ask for
// optional columns without checking first.
QString Text(const ParameterRow& row, const QString& column)
{
    const QVariant v = row.value(column);
    return v.isNull() ? QString() : v.toString().trimmed();
}

// Accepts a real date or text that starts with an ISO date; cutting to 10 characters drops a time
// part, so 2022-12-31T00:00:00 gives 31 December 2022. Anything else gives an invalid date.
QDate DateOf(const ParameterRow& row, const QString& column)
{
    const QVariant v = row.value(column);
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

// Builds the defaults in memory only; PrepareYear adds the company and stores the row. For 2022
// the periods run from 202201 to 202212 and the dates fall on 31 December 2022, except
// 1997_BONUS_DECLARED, which falls on 31 December 2021.
ParameterRow NewParameterRow(const QString& incomeYear, const ParameterColumns& columns)
{
    const QString prev = QString::number(incomeYear.toInt() - 1);
    ParameterRow row;
    row.insert(QStringLiteral("YEAR"), incomeYear);
    row.insert(QStringLiteral("COMM_PAYMENT"), QStringLiteral("M"));
    row.insert(QStringLiteral("COMM_PERIOD1"), period(incomeYear, 1));
    row.insert(QStringLiteral("COMM_PERIOD2"), period(incomeYear, 12));
    row.insert(QStringLiteral("BONUS_FROM"), period(incomeYear, 1));
    row.insert(QStringLiteral("BONUS_TO"), period(incomeYear, 12));
    row.insert(QStringLiteral("DIRECTOR_APPROVAL"), yearEnd(incomeYear));
    row.insert(QStringLiteral("1998_BONUS_DECLARED"), yearEnd(incomeYear));
    row.insert(QStringLiteral("1997_BONUS_DECLARED"), yearEnd(prev));
    row.insert(QStringLiteral("NSP1"), QStringLiteral("NSP"));
    for (const char* flag : {"INCOME_TAX", "PAID_1997_1998", "INCLUDE1", "BONUS_PAID_1999", "INCLUDE2", "IS_CONVERTED"})
        row.insert(QString::fromLatin1(flag), QStringLiteral("F"));
    // Both stay blank here, and a blank fails OrganisationTypeError and PayerIdError.
    // FillEmptyParameters later supplies a company type but no payer id, so that one has to be
    // copied from the previous year or entered.
    row.insert(QStringLiteral("COMPANY_TYPE"), QString());
    row.insert(QStringLiteral("PAYER_ID"), QString());
    // Added only when the table has the column, as the row's keys are later handed to
    // WriteTableRow as columns.
    if (columns.overwriteHlp)
        row.insert(QStringLiteral("IS_OVERWRITE_HLP"), true);
    return row;
}

// Expects a row already filled by NewParameterRow and overwrites part of it. Dates and periods are
// not copied, so they keep the new year's defaults.
void CopyPreviousYearParameters(const ParameterRow& previous, ParameterRow& row, const shell::WorkingContext& context,
                                const QString& yearCompany, const ParameterColumns& columns)
{
    if (!context.SelectedCompany.isEmpty())
        row.insert(QStringLiteral("COMPANY_CODE"), context.SelectedCompany);
    row.insert(QStringLiteral("CO_REG"), context.CoReg);
    row.insert(QStringLiteral("COMPANY"), yearCompany);
    // These flags start afresh each year, whereas INCOME_TAX is carried over below.
    for (const char* flag : {"PAID_1997_1998", "INCLUDE1", "BONUS_PAID_1999", "INCLUDE2", "IS_CONVERTED"})
        row.insert(QString::fromLatin1(flag), QStringLiteral("F"));
    if (columns.recalculateCpf)
        row.insert(QStringLiteral("RECALCULATE_CPF"), previous.value(QStringLiteral("RECALCULATE_CPF")));
    if (columns.overwriteHlp)
        row.insert(QStringLiteral("IS_OVERWRITE_HLP"), previous.value(QStringLiteral("IS_OVERWRITE_HLP")));
    for (const char* column : {"COMPANY_TYPE", "PAYER_ID", "INCOME_TAX", "AUTHORISED_PERSON", "DESIGNATION",
                               "EMAIL_ADDR", "NRIC", "CTEL_NO"}) {
        const QString name = QString::fromLatin1(column);
        // A column missing from the previous row is skipped, so the default in the new row, if
        // there is one, stands.
        if (previous.contains(name))
            row.insert(name, Text(previous, name));
    }
}

// Touches only empty values, so anything already entered is kept. The return value tells the
// caller whether the row needs storing at all.
bool FillEmptyParameters(ParameterRow& row, const QString& incomeYear)
{
    bool changed = false;
    auto fill = [&](const char* column, const QVariant& value) {
        const QString name = QString::fromLatin1(column);
        // A date column is also filled when it holds text that doesn't parse as a date, although
        // it isn't blank.
        if (isEmptyValue(row.value(name)) ||
            (DateColumns.contains(name) && !DateOf(row, name).isValid())) {
            row.insert(name, value);
            changed = true;
        }
    };
    fill("1997_BONUS_DECLARED", yearEnd(QString::number(incomeYear.toInt() - 1)));
    fill("1998_BONUS_DECLARED", yearEnd(incomeYear));
    fill("DIRECTOR_APPROVAL", yearEnd(incomeYear));
    fill("NSP1", QStringLiteral("NSP"));
    fill("COMPANY_TYPE", QStringLiteral("6"));
    fill("COMM_PERIOD1", period(incomeYear, 1));
    fill("BONUS_FROM", period(incomeYear, 1));
    fill("COMM_PERIOD2", period(incomeYear, 12));
    fill("BONUS_TO", period(incomeYear, 12));
    fill("PAID_1997_1998", QStringLiteral("F"));
    fill("BONUS_PAID_1999", QStringLiteral("F"));
    fill("INCOME_TAX", QStringLiteral("F"));
    return changed;
}

// Proposes December of the income year, such as 202212, when the database is marked as converted
// but no period is given. ConvertPeriodError would refuse that same state.
void OfferConvertPeriod(ParameterRow& row, const QString& incomeYear)
{
    if (Text(row, QStringLiteral("IS_CONVERTED")) == QLatin1String("T") && Text(row, QStringLiteral("CONVERTPERIOD")).isEmpty())
        row.insert(QStringLiteral("CONVERTPERIOD"), period(incomeYear, 12));
}

// Case and surrounding blanks don't matter: " tran " gives T. Every code other than TRAN and ENTE
// gives O.
QString OtherAllowanceVolFlag(const QString& code)
{
    const QString upper = code.trimmed().toUpper();
    if (upper == QLatin1String("TRAN"))
        return QStringLiteral("T");
    if (upper == QLatin1String("ENTE"))
        return QStringLiteral("E");
    return QStringLiteral("O");
}

// An empty result means valid, as in the other checks here. A blank type is not in the list and so
// is refused.
QString OrganisationTypeError(const ParameterRow& row)
{
    static const QStringList valid = {"1", "4", "5", "6", "9"};
    return valid.contains(Text(row, QStringLiteral("COMPANY_TYPE"))) ? QString()
                                                                        : QStringLiteral("Invalid Type of Organisation!");
}

QString PayerIdError(const ParameterRow& row)
{
    static const QStringList valid = {"7", "8", "A", "I", "C", "M", "G", "U"};
    return valid.contains(Text(row, QStringLiteral("PAYER_ID"))) ? QString() : QStringLiteral("Invalid Payer ID!");
}

// For income year 2022 any date in 2021 or 2022 passes. A missing or unreadable date is an error.
QString DirectorApprovalError(const ParameterRow& row, const QString& incomeYear)
{
    const QDate d = DateOf(row, QStringLiteral("DIRECTOR_APPROVAL"));
    const int y = incomeYear.toInt();
    if (d.isValid() && (d.year() == y || d.year() == y - 1))
        return {};
    return QStringLiteral("DIRECTOR APPROVAL date must within basis year OR accepted up to previous income year!");
}

QString ConvertPeriodError(const ParameterRow& row)
{
    if (Text(row, QStringLiteral("IS_CONVERTED")) == QLatin1String("T") && Text(row, QStringLiteral("CONVERTPERIOD")).isEmpty())
        return QStringLiteral("Please enter cut off period for converted database !");
    return {};
}

// A missing date does not count as outside the year, unlike in DirectorApprovalError, where it is
// refused.
bool BonusDeclaredOutsideYear(const ParameterRow& row, const QString& incomeYear)
{
    const QDate d = DateOf(row, QStringLiteral("1998_BONUS_DECLARED"));
    return d.isValid() && d.year() != incomeYear.toInt();
}

QString BonusDateMessage(const QString& incomeYear) { return QStringLiteral("Bonus Date must be within year ") + incomeYear; }

bool ContactMissing(const ParameterRow& row)
{
    return Text(row, QStringLiteral("AUTHORISED_PERSON")).isEmpty() || Text(row, QStringLiteral("DESIGNATION")).isEmpty() ||
           Text(row, QStringLiteral("EMAIL_ADDR")).isEmpty();
}

// Returns the first problem in a fixed order: organisation type, payer id, director approval,
// convert period, bonus date, contact. The INCLUDE2 notice is advice only: it is added even when
// an error follows, and does not block by itself. Pass null for notices to leave it out.
QString BeforePostError(const ParameterRow& row, const shell::WorkingContext& context, QStringList* notices)
{
    if (Text(row, QStringLiteral("INCLUDE2")) == QLatin1String("T") && notices)
        *notices << QStringLiteral("IRAS recommended to exclude the BONUS'CPF for Bonus paid in year ") +
                        context.AssessmentYear() + QStringLiteral("!");
    for (const QString& error : {OrganisationTypeError(row), PayerIdError(row),
                                 DirectorApprovalError(row, context.IncomeYear), ConvertPeriodError(row)})
        if (!error.isEmpty())
            return error;
    if (BonusDeclaredOutsideYear(row, context.IncomeYear))
        return BonusDateMessage(context.IncomeYear);
    if (ContactMissing(row))
        return QStringLiteral("Please ensured Item 5 are filled before proceed!");
    return {};
}

bool SameValues(const ParameterRow& a, const ParameterRow& b)
{
    // Takes the keys of both rows, so a column found in only one is still compared, with the other
    // side reading as null.
    QStringList keys = a.keys();
    for (const QString& k : b.keys())
        if (!keys.contains(k))
            keys << k;
    for (const QString& k : keys) {
        // The row id is identity, not content: a stored row and an unsaved copy with the same
        // values are equal.
        if (k == QLatin1String(RowIdKey))
            continue;
        const QVariant x = a.value(k);
        const QVariant y = b.value(k);
        // Dates are compared as dates, so a date value and ISO text for the same day match, and
        // two unreadable dates do too.
        if (DateColumns.contains(k)) {
            if (DateOf(a, k) != DateOf(b, k))
                return false;
        } else if (LogicalColumns.contains(k)) {
            // Null and false are different here, while for plain text below null and blank are the
            // same.
            if (x.isNull() != y.isNull() || x.toBool() != y.toBool())
                return false;
        } else if (Text(a, k) != Text(b, k)) {
            return false;
        }
    }
    return true;
}

// Looks up the two optional columns once; the answer is kept for the store's lifetime and decides
// which keys new rows get.
IrasParameterStore::IrasParameterStore(db::Connection& connection, const shell::WorkingContext& context)
    : conn_(connection), ctx_(context)
{
    columns_.recalculateCpf = shell::TableHasField(conn_, Para, QStringLiteral("RECALCULATE_CPF"), false);
    columns_.overwriteHlp = shell::TableHasField(conn_, Para, QStringLiteral("IS_OVERWRITE_HLP"), false);
}

// The reference row sits under the pseudo-year 9998. No value means either that there is none or
// that the read failed, in which case error is set.
std::optional<ParameterRow> IrasParameterStore::ReferenceRow(QString* error) const
{
    auto rows = readRows(conn_, QStringLiteral("YEAR = '9998'"), {}, error);
    if (rows.empty())
        return std::nullopt;
    return rows.front();
}

std::vector<ParameterRow> IrasParameterStore::YearRows(QString* error) const
{
    return readRows(conn_, QStringLiteral("YEAR = :YEAR"), {{QStringLiteral("YEAR"), ctx_.IncomeYear}}, error);
}

// COALESCE makes a null and an empty registration number match each other; a plain comparison with
// null would never be true. If several rows match, the first by company code is returned.
std::optional<ParameterRow> IrasParameterStore::Find(const QString& year, const QString& coReg, QString* error) const
{
    auto rows = readRows(conn_, QStringLiteral("YEAR = :YEAR AND COALESCE(CO_REG, '') = COALESCE(:CO_REG, '')"),
                         {{QStringLiteral("YEAR"), year}, {QStringLiteral("CO_REG"), coReg.trimmed()}},
                         error);
    if (rows.empty())
        return std::nullopt;
    return rows.front();
}

// Empty text means the number is free, and a blank number is not checked. If the year's rows can't
// be read, the database error is returned instead, so a caller that stops on any text also stops
// then.
QString IrasParameterStore::RegistrationTaken(const ParameterRow& row) const
{
    const QString coReg = Text(row, QStringLiteral("CO_REG"));
    if (coReg.isEmpty())
        return {};
    const QVariant self = row.value(QString::fromLatin1(RowIdKey));
    QString error;
    for (const ParameterRow& other : YearRows(&error)) {
        // Skips the row being edited, which would otherwise clash with itself. A new row has no
        // row id yet and is compared with all of the year's rows.
        if (self.isValid() && other.value(QString::fromLatin1(RowIdKey)) == self)
            continue;
        if (Text(other, QStringLiteral("CO_REG")).compare(coReg, Qt::CaseInsensitive) == 0)
            return QStringLiteral("Registration No. ") + coReg + QStringLiteral(" already has its parameters.");
    }
    return error;
}

// Writes one row in its own transaction. Pass stored to get the row as the database now holds it,
// including the row id that Remove and RegistrationTaken rely on.
RunResult IrasParameterStore::Store(const ParameterRow& row, ParameterRow* stored)
{
    db::Transaction t(conn_);
    if (!t.isOpen())
        return RunResult::Failure(conn_.lastError());
    QString error;
    QVariant rowid;
    if (!WriteTableRow(conn_, Para, row, &error, &rowid))
        return RunResult::Failure(error);
    if (!t.commit())
        return RunResult::Failure(conn_.lastError());
    if (stored) {
        // Read back after the commit, so a failure here doesn't undo the write: the caller gets
        // its own row back and the result is still success.
        auto rows = readRows(conn_, db::rowId(conn_) + QStringLiteral(" = :RID"), {{QStringLiteral("RID"), rowid}}, &error);
        *stored = rows.empty() ? row : rows.front();
    }
    return RunResult::Success();
}

// Finds the row by its row id alone, so it must come from a read or from Store's stored argument,
// not straight from NewParameterRow.
RunResult IrasParameterStore::Remove(const ParameterRow& row)
{
    db::Transaction t(conn_);
    if (!t.isOpen())
        return RunResult::Failure(conn_.lastError());
    db::Query q(conn_);
    q.setSql(QStringLiteral("DELETE FROM IR8APARA WHERE ") + db::rowId(conn_) + QStringLiteral(" = :RID"));
    q.bind(QStringLiteral("RID"), row.value(QString::fromLatin1(RowIdKey)));
    if (!q.exec())
        return RunResult::Failure(q.lastError());
    if (!t.commit())
        return RunResult::Failure(conn_.lastError());
    return RunResult::Success();
}

// Writes as well as searches: it first stamps the context's registration number and company name
// on the year's rows, then tells whether a row now matches year, registration number and company
// code. With several companies only rows of the selected company are stamped; otherwise just the
// first row is.
bool IrasParameterStore::LocateYearParameters(QString* error)
{
    QString problem;
    const QString yearCompany = YearCompany();
    for (ParameterRow row : YearRows(&problem)) {
        if (ctx_.MultiCompany) {
            if (Text(row, QStringLiteral("COMPANY_CODE")) != ctx_.SelectedCompany.trimmed())
                continue;
            row.insert(QStringLiteral("CO_REG"), ctx_.CoReg);
            row.insert(QStringLiteral("COMPANY"), ctx_.SelectedCompanyName);
        } else {
            row.insert(QStringLiteral("CO_REG"), ctx_.CoReg);
            row.insert(QStringLiteral("COMPANY"), yearCompany);
        }
        // Each row is stored in its own transaction, so one failure doesn't undo the others. The
        // first problem is the one reported.
        const RunResult r = Store(row);
        if (!r.IsOk() && problem.isEmpty())
            problem = r.Message;
        if (!ctx_.MultiCompany)
            break;
    }
    if (error)
        *error = problem;
    // Queried anew because the stamping above may be what makes a row match.
    const auto rows = readRows(conn_,
                               QStringLiteral("YEAR = :YEAR AND COALESCE(CO_REG, '') = COALESCE(:CO_REG, '') AND "
                                              "COALESCE(COMPANY_CODE, '') = COALESCE(:CC, '')"),
                               {{QStringLiteral("YEAR"), ctx_.IncomeYear}, {QStringLiteral("CO_REG"), ctx_.CoReg.trimmed()},
                                {QStringLiteral("CC"), ctx_.SelectedCompany.trimmed()}},
                               nullptr);
    return !rows.empty();
}

// The order matters: the year's row must exist before its gaps can be filled. Only a failed read
// of the reference row ends the method early; later failures are added to Lines and the remaining
// work still goes on.
RunResult IrasParameterStore::PrepareYear()
{
    RunResult result;
    QString error;
    // An empty error means that the row is simply absent and can be created; otherwise the read
    // itself failed.
    if (!ReferenceRow(&error)) {
        if (!error.isEmpty())
            return RunResult::Failure(error);
        ParameterRow ref;
        ref.insert(QStringLiteral("YEAR"), QStringLiteral("9998"));
        ref.insert(QStringLiteral("INCLUDE2"), QStringLiteral("T"));
        const RunResult r = Store(ref);
        if (!r.IsOk())
            result.Lines << r.Message;
    }
    if (!LocateYearParameters(&error)) {
        ParameterRow row = NewParameterRow(ctx_.IncomeYear, columns_);
        // The previous year's row is looked up under the same registration number; without one,
        // the new row keeps its defaults and only gets the context's company.
        const auto previous = Find(QString::number(ctx_.IncomeYearNo() - 1), ctx_.CoReg);
        if (previous) {
            CopyPreviousYearParameters(*previous, row, ctx_, YearCompany(), columns_);
        } else {
            row.insert(QStringLiteral("YEAR"), ctx_.IncomeYear);
            row.insert(QStringLiteral("CO_REG"), ctx_.CoReg);
            row.insert(QStringLiteral("COMPANY_CODE"), ctx_.SelectedCompany);
        }
        const RunResult r = Store(row);
        if (!r.IsOk())
            result.Lines << r.Message + QStringLiteral(" Year : ") + ctx_.IncomeYear + QStringLiteral(" RCB ") + ctx_.CoReg;
    } else if (!error.isEmpty()) {
        result.Lines << error;
    }
    // Read back from the database, so a row just created and one that was already there are
    // completed in the same way. Nothing is stored if no value was empty.
    if (auto current = Find(ctx_.IncomeYear, ctx_.CoReg); current && FillEmptyParameters(*current, ctx_.IncomeYear)) {
        const RunResult r = Store(*current);
        if (!r.IsOk())
            result.Lines << r.Message;
    }
    const RunResult flags = SetOtherAllowanceFlags();
    if (!flags.IsOk())
        result.Lines << flags.Message;
    return result;
}

// Settles IS_VOL for the year's allowances whose IS_TAX is 6. F is replaced according to the
// allowance code, T, E and O stay, and anything else becomes O: F with code TRAN gives T, but a
// blank with TRAN gives O. All updates share one transaction, so a failing one returns before the
// commit.
RunResult IrasParameterStore::SetOtherAllowanceFlags()
{
    db::Transaction t(conn_);
    if (!t.isOpen())
        return RunResult::Failure(conn_.lastError());
    db::Query read(conn_);
    // The cast and trim let IS_TAX match whether it is held as a number or as padded text.
    read.setSql(QStringLiteral("SELECT %1 AS RID, ALLOW_CODE, IS_VOL FROM ALLOWNCE WHERE YEAR = :YEAR AND "
                               "TRIM(CAST(IS_TAX AS TEXT)) = '6'")
                    .arg(db::rowId(conn_)));
    read.bind(QStringLiteral("YEAR"), ctx_.IncomeYear);
    if (!read.open())
        return RunResult::Failure(read.lastError());
    for (bool on = read.first(); on && !read.eof(); on = read.next()) {
        const QString vol = read.asString(QStringLiteral("IS_VOL")).trimmed();
        QString next = vol;
        if (vol == QLatin1String("F"))
            next = OtherAllowanceVolFlag(read.asString(QStringLiteral("ALLOW_CODE")));
        else if (vol != QLatin1String("T") && vol != QLatin1String("E") && vol != QLatin1String("O"))
            next = QStringLiteral("O");
        // Settled rows are not written again. As F never remains, a repeated run has nothing left
        // to update.
        if (next == vol)
            continue;
        db::Query write(conn_);
        write.setSql(QStringLiteral("UPDATE ALLOWNCE SET IS_VOL = :VOL WHERE ") + db::rowId(conn_) + QStringLiteral(" = :RID"));
        write.bind(QStringLiteral("VOL"), next);
        write.bind(QStringLiteral("RID"), read.value(QStringLiteral("RID")));
        if (!write.exec())
            return RunResult::Failure(write.lastError());
    }
    if (!t.commit())
        return RunResult::Failure(conn_.lastError());
    return RunResult::Success();
}

// False also stands for a failed query or an empty table, so it doesn't prove that the setting is
// off.
bool IrasParameterStore::ComputeResidence() const
{
    db::Query q(conn_);
    q.setSql(QStringLiteral("SELECT COMPUTE_RESIDENCE FROM PAYPARA"));
    return q.open() && !q.eof() && q.asString(QStringLiteral("COMPUTE_RESIDENCE")).trimmed() == QLatin1String("T");
}

// The statement has no condition, so it sets every row of PAYPARA.
RunResult IrasParameterStore::SetComputeResidence(bool on)
{
    db::Transaction t(conn_);
    if (!t.isOpen())
        return RunResult::Failure(conn_.lastError());
    db::Query q(conn_);
    q.setSql(QStringLiteral("UPDATE PAYPARA SET COMPUTE_RESIDENCE = :V"));
    q.bind(QStringLiteral("V"), on ? QStringLiteral("T") : QStringLiteral("F"));
    if (!q.exec())
        return RunResult::Failure(q.lastError());
    if (!t.commit())
        return RunResult::Failure(conn_.lastError());
    return RunResult::Success();
}

// Empty text if the year has no row or the query fails; LocateYearParameters would then stamp an
// empty company name.
QString IrasParameterStore::YearCompany() const
{
    db::Query q(conn_);
    q.setSql(QStringLiteral("SELECT COMPANY FROM PAYPARA1 WHERE YEAR = :YEAR"));
    q.bind(QStringLiteral("YEAR"), ctx_.IncomeYear);
    return q.open() && !q.eof() ? q.asString(QStringLiteral("COMPANY")).trimmed() : QString();
}

// Offers the year's own registrations first and adds from PAYPARA2 only those numbers the year
// lacks. The COALESCE inside the subquery matters: a single null in a NOT IN list would keep any
// PAYPARA2 row from qualifying. The query is left open for the caller to read.
bool IrasParameterStore::OpenCoRegChoices(db::Query& q) const
{
    q.setSql(QStringLiteral("SELECT CO_REG, COMPANY FROM PAYPARA1 WHERE YEAR = :YEAR UNION "
                            "SELECT CO_REG, COMPANY FROM PAYPARA2 WHERE COALESCE(CO_REG, '') NOT IN "
                            "(SELECT COALESCE(CO_REG, '') FROM PAYPARA1 WHERE YEAR = :YEAR) ORDER BY 1"));
    q.bind(QStringLiteral("YEAR"), ctx_.IncomeYear);
    return q.open();
}

// Both sides are trimmed and upper-cased before comparing. If several companies share the number,
// the one inserted first wins; no match or a failed query gives empty text.
QString IrasParameterStore::CompanyCodeOf(const QString& coReg) const
{
    db::Query q(conn_);
    q.setSql(QStringLiteral("SELECT CODE FROM PAYPARA2 WHERE UPPER(TRIM(CO_REG)) = :CO_REG ORDER BY ") + db::insertionOrder(conn_)
             + QStringLiteral(" LIMIT 1"));
    q.bind(QStringLiteral("CO_REG"), coReg.trimmed().toUpper());
    return q.open() && !q.eof() ? q.asString(QStringLiteral("CODE")).trimmed() : QString();
}

std::vector<std::pair<QString, QString>> IrasParameterStore::AllowanceCodes() const
{
    db::Query q(conn_);
    // DESC is quoted because it is an SQL keyword.
    q.setSql(QStringLiteral("SELECT ALLOW_CODE, \"DESC\" FROM ALLOWNCE WHERE YEAR = :YEAR ORDER BY ALLOW_CODE"));
    q.bind(QStringLiteral("YEAR"), ctx_.IncomeYear);
    std::vector<std::pair<QString, QString>> out;
    // A failed query gives an empty list, the same as a year without allowances.
    if (!q.open())
        return out;
    for (bool on = q.first(); on && !q.eof(); on = q.next())
        out.emplace_back(q.asString(QStringLiteral("ALLOW_CODE")).trimmed(), q.asString(QStringLiteral("DESC")).trimmed());
    return out;
}

} // namespace setup

/*
 * Reads the tables that the income tax files are made from and answers lookups from memory. The
 * constructor loads codes, employer and parameter rows, links, refunds, paid employees and share
 * rows in one go and records the outcome in created_. The IR8AR, IRDX8A and IR8S rows are read at
 * the first request instead, and ReloadRecords drops them so that the next request reads them
 * afresh. A failed lookup keeps the first message in lookupError_ and answers as if there were no
 * rows, so an empty answer alone does not prove that none exist.
 */
#include "DataModule4.h"

#include "common/RunFeedback.h"
#include "common/TextFunctions.h"
#include "common/TextPool.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "shell/WorkingContext.h"

#include <utility>


namespace {

// Copies every column, so the row stays valid when the query moves on or is reused.
Appendix8ARow RowOf(const db::Query& q)
{
    QVariantMap values;
    const QStringList fields = q.fieldNames();
    for (int i = 0; i < fields.size(); ++i)
        values.insert(fields[i], q.value(i));
    return Appendix8ARow(values);
}

// A row of a table read for every employee: a NULL column is left out, since it reads as 0 or
// empty all the same and most columns of such a row are NULL.
Appendix8ARow FilledColumnsOf(const db::Query& q)
{
    QVariantMap values;
    const QStringList fields = q.fieldNames();
    for (int i = 0; i < fields.size(); ++i) {
        const QVariant value = q.value(i);
        if (!value.isNull())
            values.insert(fields[i], value);
    }
    return Appendix8ARow(values);
}

const QString ESOP = QStringLiteral("A_ESOP");
const QString EESOP = QStringLiteral("B_EESOP");
const QString CSOP = QStringLiteral("C_CSOP");
const QString ERIS = QStringLiteral("D_ERIS");

} // namespace

QDate RowDate(const Appendix8ARow& row, const QString& column)
{
    const QString text = row.Text(column);
    // Only the date part counts: 2003-05-01 00:00:00 gives 1 May 2003. Text that does not parse
    // gives an invalid date, as an empty one does.
    return text.isEmpty() ? QDate() : QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
}

TDataModule4::TDataModule4(db::Connection& connection, const shell::WorkingContext& context, RunFeedback& feedback)
    : conn_(connection), context_(context), feedback_(feedback)
{
    DataModule4Create();
}

TDataModule4::~TDataModule4() = default;

// Loads in a fixed order and stops at the first failure, which leaves the later tables empty. A
// missing company or parameter row is no failure: it is reported as a message and the load goes
// on.
void TDataModule4::DataModule4Create()
{
    // The messages told before a failure stay with it.
    const auto fail = [&](const QString& error) {
        const QStringList lines = created_.Lines;
        created_ = RunResult::Failure(error);
        created_.Lines = lines;
    };
    const auto tell = [&](const QString& message) {
        feedback_.AddMessage(message);
        created_.Lines << message;
    };
    const QString year = context_.IncomeYear;
    db::Query q(conn_);

    q.setSql(QStringLiteral("SELECT * FROM CODE ORDER BY CATEGORY, CODE"));
    if (!q.open())
        return fail(q.lastError());
    // emplace keeps the first row when two have the same trimmed category and code.
    for (bool more = q.first(); more && !q.eof(); more = q.next())
        codes_.emplace(std::pair{TrimStr(q.asString(QStringLiteral("CATEGORY"))), TrimStr(q.asString(QStringLiteral("CODE")))},
                       RowOf(q));

    q.setSql(QStringLiteral("SELECT * FROM PAYPARA1 WHERE YEAR = :YEAR"));
    q.bind(QStringLiteral("YEAR"), year);
    if (!q.open())
        return fail(q.lastError());
    hasPayPara1_ = q.recordCount() > 0;
    if (hasPayPara1_)
        paypara1_ = RowOf(q);
    else
        tell(MissingCompanyYearMessage());

    // The order by COMPANY_CODE fixes which row is taken when several match.
    q.setSql(QStringLiteral("SELECT * FROM IR8APARA WHERE YEAR = :YEAR AND CO_REG = :CO_REG ORDER BY COMPANY_CODE"));
    q.bind(QStringLiteral("YEAR"), year);
    q.bind(QStringLiteral("CO_REG"), context_.CoReg);
    if (!q.open())
        return fail(q.lastError());
    hasIr8aPara_ = q.recordCount() > 0;
    if (hasIr8aPara_)
        ir8apara_ = RowOf(q);
    else
        tell(MissingParameterYearMessage());

    if (!LoadEmpMerge())
        return fail(lookupError_);

    if (UsesSelectedCompany()) {
        q.setSql(QStringLiteral("SELECT * FROM PAYPARA2 WHERE CODE = :CODE"));
        q.bind(QStringLiteral("CODE"), context_.SelectedCompany);
        if (!q.open())
            return fail(q.lastError());
        hasTableCompany_ = q.recordCount() > 0;
        if (hasTableCompany_)
            tableCompany_ = RowOf(q);
        else
            tell(MissingCompanyMessage());
    }

    q.setSql(QStringLiteral("SELECT * FROM IRREFUND WHERE YEAR1 = :YEAR1 ORDER BY EMPCODE, RECNO"));
    q.bind(QStringLiteral("YEAR1"), year);
    if (!q.open())
        return fail(q.lastError());
    for (bool more = q.first(); more && !q.eof(); more = q.next())
        refunds_[q.asString(QStringLiteral("EMPCODE"))].push_back(RowOf(q));

    // As the generation reads the pay history: of the selected company only when there is one.
    // One pass over the periods' rows; the set keeps each employee once.
    q.setSql(QStringLiteral("SELECT EMPCODE FROM P_HTRX WHERE %1 >= :PERIOD1 AND %1 <= :PERIOD2")
                 .arg(db::scanTerm(conn_, QStringLiteral("PERIOD"))));
    // Statement and parameter depend on the same test: COMPANY may only be bound when this line
    // has put it into the text.
    if (UsesSelectedCompany())
        q.addLine(QStringLiteral("AND COMPANY = :COMPANY"));
    q.bind(QStringLiteral("PERIOD1"), context_.FirstPeriod());
    q.bind(QStringLiteral("PERIOD2"), context_.LastPeriod());
    if (UsesSelectedCompany())
        q.bind(QStringLiteral("COMPANY"), context_.SelectedCompany);
    const bool paidRead = q.readEach([&](const db::Row& row) {
        // Upper case here and in HasPay makes the employee number match whatever its case.
        paid_.insert(row.toString(0).toUpper());
        return true;
    });
    if (!paidRead)
        return fail(q.lastError());

    if (!RestrictShareQueriesToCompany())
        fail(lookupError_);
}

// A multi-company setup with no company selected counts as not using one: the employer row then
// comes from PAYPARA1 and the pay history is read for all companies.
bool TDataModule4::UsesSelectedCompany() const { return context_.MultiCompany && !context_.SelectedCompany.isEmpty(); }

// Gives an empty row when the table had none, so ask HasEmployerRow first.
const Appendix8ARow& TDataModule4::EmployerRow() const { return UsesSelectedCompany() ? tableCompany_ : paypara1_; }

bool TDataModule4::HasEmployerRow() const { return UsesSelectedCompany() ? hasTableCompany_ : hasPayPara1_; }

QString TDataModule4::MissingEmployerRowMessage() const
{
    return UsesSelectedCompany() ? MissingCompanyMessage() : QStringLiteral("DataBase Year not defined !");
}

// Trims both parts as the load did; nullptr when the code is unknown.
const Appendix8ARow* TDataModule4::Code(const QString& category, const QString& code) const
{
    const auto it = codes_.find({TrimStr(category), TrimStr(code)});
    return it == codes_.end() ? nullptr : &it->second;
}

// Pointers and references from Ir8ar, Ir8arRows, Ir8sSource and EmpMerge end here and must be
// fetched again. Shares, refunds, codes and paid employees are not reread. The old error is
// cleared before the links are read, so that an error of that read remains to be seen.
void TDataModule4::ReloadRecords()
{
    ir8ar_.reset();
    irdx8a_.reset();
    ir8s_.reset();
    lookupError_.clear();
    // A generation stores the links' hire dates: the files read them as the run left them.
    LoadEmpMerge();
}

// Keeps one link per EMP_NO2, the first in the query's order by EMP_NO1: if B is linked to A1 and
// A2, A1 is stored and A2 passed over. The old links are dropped first, so after a failed open
// there are none.
bool TDataModule4::LoadEmpMerge()
{
    empMerge_.clear();
    db::Query q(conn_);
    q.setSql(QStringLiteral("SELECT * FROM EMPMERGE ORDER BY EMP_NO2, EMP_NO1"));
    if (!q.open()) {
        // The first error is kept; a later one may only follow from it.
        if (lookupError_.isEmpty())
            lookupError_ = q.lastError();
        return false;
    }
    for (bool more = q.first(); more && !q.eof(); more = q.next()) {
        const QString key = q.asString(QStringLiteral("EMP_NO2"));
        if (!empMerge_.contains(key))
            empMerge_.insert(key, RowOf(q));
    }
    return true;
}

// Reads the user's rows once. The set is filled apart and stored only after a complete read, so a
// failure leaves ir8ar_ empty and the next request tries again.
bool TDataModule4::EnsureIr8ar()
{
    if (ir8ar_)
        return true;
    db::Query q(conn_);
    q.setSql(QStringLiteral("SELECT * FROM IR8AR WHERE USERID = :USERID ORDER BY USERID, EMPCODE, TYPE"));
    q.bind(QStringLiteral("USERID"), context_.UserId);
    Ir8aRecordSet set(context_.UserId);
    // The type and flags are the same few texts on every employee's row: kept once for all of them.
    TextPool flags;
    const auto flag = [&](const QString& column) { return flags.Share(q.asString(column)); };
    const bool read = q.openEach([&] {
        Ir8aRecord& r = set.FindOrAppend(q.asString(QStringLiteral("EMPCODE")), flag(QStringLiteral("TYPE")));
        r.BATCH_IND = flag(QStringLiteral("BATCH_IND"));
        r.REVISION = q.asInt(QStringLiteral("REVISION"));
        r.ISSINDA = flag(QStringLiteral("ISSINDA"));
        r.ISCDAC = flag(QStringLiteral("ISCDAC"));
        r.ISMOSQ = flag(QStringLiteral("ISMOSQ"));
        r.ISEUCF = flag(QStringLiteral("ISEUCF"));
        r.ISCOMC = flag(QStringLiteral("ISCOMC"));
        r.PAIDCPF = flag(QStringLiteral("PAIDCPF"));
        // The pointer is used unchecked, so Amount must know each name that AmountColumns lists.
        for (const QString& column : Ir8aRecord::AmountColumns())
            *r.Amount(column) = Currency::fromVariant(q.value(column));
        return true;
    });
    if (!read) {
        if (lookupError_.isEmpty())
            lookupError_ = q.lastError();
        return false;
    }
    ir8ar_.emplace(std::move(set));
    return true;
}

// Unlike the other reads on request, a failed one is not repeated: an empty set replaces whatever
// Load had filled in and is returned until ReloadRecords. The caller gets a valid reference either
// way, and lookupError_ holds the failure.
const Ir8sSourceRows& TDataModule4::Ir8sSource()
{
    if (!ir8s_) {
        ir8s_.emplace();
        QString error;
        if (!ir8s_->Load(conn_, context_.IncomeYear, context_.AssessmentYear(), &error)) {
            ir8s_.emplace();
            if (lookupError_.isEmpty())
                lookupError_ = error;
        }
    }
    return *ir8s_;
}

const Ir8aRecord* TDataModule4::Ir8ar(const QString& empNo, const QString& type)
{
    return EnsureIr8ar() ? std::as_const(*ir8ar_).Find(empNo, type) : nullptr;
}

std::vector<const Ir8aRecord*> TDataModule4::Ir8arRows()
{
    return EnsureIr8ar() ? std::as_const(*ir8ar_).Rows() : std::vector<const Ir8aRecord*>{};
}

// Groups the year's rows by employee in query order. The last sort term settles the order of rows
// that agree in employee, year, REC_ID and DOCUMENT.
bool TDataModule4::EnsureIrdx8a()
{
    if (irdx8a_)
        return true;
    db::Query q(conn_);
    q.setSql(QStringLiteral("SELECT * FROM IRDX8A WHERE YEAR = :YEAR ORDER BY EMPCODE, YEAR, REC_ID, DOCUMENT, ")
             + db::insertionOrder(conn_));
    q.bind(QStringLiteral("YEAR"), context_.IncomeYear);
    // Read row by row: the rows are kept once, as the module's own.
    QHash<QString, std::vector<Appendix8ARow>> rows;
    const bool read = q.openEach([&] {
        rows[q.asString(QStringLiteral("EMPCODE"))].push_back(FilledColumnsOf(q));
        return true;
    });
    if (!read) {
        if (lookupError_.isEmpty())
            lookupError_ = q.lastError();
        return false;
    }
    irdx8a_.emplace(std::move(rows));
    return true;
}

// Filters one employee's rows. An empty recId and a revision of 0 or less match everything, while
// document has to match even when empty. With revision 2, a row without REVISION reads as 0 and is
// left out. The result holds copies, which outlive ReloadRecords.
std::vector<Appendix8ARow> TDataModule4::Irdx8a(const QString& empNo, const QString& recId, const QString& document,
                                                int revision)
{
    std::vector<Appendix8ARow> out;
    if (!EnsureIrdx8a())
        return out;
    const auto it = irdx8a_->constFind(empNo);
    if (it == irdx8a_->constEnd())
        return out;
    for (const Appendix8ARow& row : *it) {
        if (!recId.isEmpty() && row.Text(QStringLiteral("REC_ID")) != recId)
            continue;
        if (row.Text(QStringLiteral("DOCUMENT")) != document)
            continue;
        if (revision > 0 && row.Text(QStringLiteral("REVISION")).toInt() != revision)
            continue;
        out.push_back(row);
    }
    return out;
}

const std::vector<Appendix8ARow>& TDataModule4::Refunds(const QString& empNo) const
{
    static const std::vector<Appendix8ARow> none;
    const auto it = refunds_.constFind(empNo);
    return it == refunds_.constEnd() ? none : *it;
}

const Appendix8ARow* TDataModule4::EmpMerge(const QString& empNo2) const
{
    const auto it = empMerge_.constFind(empNo2);
    return it == empMerge_.constEnd() ? nullptr : &*it;
}

bool TDataModule4::HasPay(const QString& empNo) const { return paid_.contains(empNo.toUpper()); }

// The test differs from UsesSelectedCompany: a multi-company setup without a selection loads no
// shares at all, whereas the pay history is then read unrestricted.
bool TDataModule4::RestrictShareQueriesToCompany() { return LoadShareRows(context_.MultiCompany); }

bool TDataModule4::LoadShareRows(bool restricted)
{
    shares_.clear();
    // With no company selected the company parameter is empty and matches no row.
    if (restricted && context_.SelectedCompany.isEmpty())
        return true;
    db::Query q(conn_);
    // Rows with zero or NULL shares are left out, as NULL <> 0 is not true in SQL.
    q.addLine(QStringLiteral("SELECT * FROM APPD8B WHERE YEAR = :YEAR AND NUM_SHARE_ACQ <> 0"));
    if (restricted)
        q.addLine(QStringLiteral("AND COMPANY_CODE = :COMPANY_CODE"));
    // The order by GRPID and INC_NO decides which 15 rows of a section get a slot in the Appendix
    // 8B record.
    q.addLine(QStringLiteral("ORDER BY EMP_NO, GRPID, INC_NO"));
    q.bind(QStringLiteral("YEAR"), context_.IncomeYear);
    if (restricted)
        q.bind(QStringLiteral("COMPANY_CODE"), context_.SelectedCompany);
    if (!q.open()) {
        if (lookupError_.isEmpty())
            lookupError_ = q.lastError();
        return false;
    }
    for (bool more = q.first(); more && !q.eof(); more = q.next()) {
        const auto amount = [&](const char* column) { return Currency::fromVariant(q.value(QString::fromLatin1(column))); };
        ShareAcquisition s;
        s.EMP_NO = q.asString(QStringLiteral("EMP_NO"));
        s.YEAR = q.asString(QStringLiteral("YEAR"));
        s.GRPID = q.asInt(QStringLiteral("GRPID"));
        // Trimmed because ShareSection compares TYPE exactly.
        s.TYPE = TrimStr(q.asString(QStringLiteral("TYPE")));
        s.INC_NO = q.asInt64(QStringLiteral("INC_NO"));
        s.RCB_NO = q.asString(QStringLiteral("RCB_NO"));
        s.COMPY_NAME = q.asString(QStringLiteral("COMPY_NAME"));
        s.SHARE_TYPE = q.asString(QStringLiteral("SHARE_TYPE"));
        s.DATE_SOG = q.asDate(QStringLiteral("DATE_SOG"));
        s.DATE_ESO = q.asDate(QStringLiteral("DATE_ESO"));
        s.PRICE_SO = q.asDouble(QStringLiteral("PRICE_SO"));
        s.MKT_VAL_SOG = q.asDouble(QStringLiteral("MKT_VAL_SOG"));
        s.MKT_VAL_ESO = q.asDouble(QStringLiteral("MKT_VAL_ESO"));
        s.NUM_SHARE_ACQ = q.asDouble(QStringLiteral("NUM_SHARE_ACQ"));
        s.EESOP = amount("EESOP");
        s.CSOP = amount("CSOP");
        s.ERIS = amount("ERIS");
        s.GROSS_NQTE = amount("GROSS_NQTE");
        s.GROSS_SOG = amount("GROSS_SOG");
        s.REMARK1 = q.asString(QStringLiteral("REMARK1"));
        s.REMARK2 = q.asString(QStringLiteral("REMARK2"));
        // s.EMP_NO is still intact as the key: the move happens only inside push_back, after the
        // list has been looked up.
        shares_[s.EMP_NO].push_back(std::move(s));
    }
    return true;
}

// Both ends of the group range are included: 6 to 10 gives groups 6, 7, 8, 9 and 10. The rows are
// copies in the order of the load.
std::vector<ShareAcquisition> TDataModule4::ShareSection(const QString& type, const QString& empNo, int firstGroup,
                                                         int lastGroup) const
{
    std::vector<ShareAcquisition> out;
    const auto it = shares_.constFind(empNo);
    if (it == shares_.constEnd())
        return out;
    for (const ShareAcquisition& s : *it) {
        if (s.TYPE == type && s.GRPID >= firstGroup && s.GRPID <= lastGroup)
            out.push_back(s);
    }
    return out;
}

std::vector<ShareAcquisition> TDataModule4::wwQueryESOP(const QString& empNo, int firstGroup, int lastGroup) const
{
    return ShareSection(ESOP, empNo, firstGroup, lastGroup);
}

std::vector<ShareAcquisition> TDataModule4::wwQueryEESOP(const QString& empNo, int firstGroup, int lastGroup) const
{
    return ShareSection(EESOP, empNo, firstGroup, lastGroup);
}

std::vector<ShareAcquisition> TDataModule4::wwQueryCSOP(const QString& empNo, int firstGroup, int lastGroup) const
{
    return ShareSection(CSOP, empNo, firstGroup, lastGroup);
}

std::vector<ShareAcquisition> TDataModule4::wwQueryERIS(const QString& empNo, int firstGroup, int lastGroup) const
{
    return ShareSection(ERIS, empNo, firstGroup, lastGroup);
}

// Adds up NUM_SHARE_ACQ over all loaded employees, whether or not they are in the run. The answer
// is a quantity, not a number of rows: 100 and 50.5 give 150.5, while 100 and -100 give 0 and read
// as no acquisition.
double TDataModule4::QueryIR8BCheck(int firstGroup, int lastGroup) const
{
    double sum = 0;
    for (const std::vector<ShareAcquisition>& rows : shares_) {
        for (const ShareAcquisition& s : rows) {
            if (s.GRPID >= firstGroup && s.GRPID <= lastGroup)
                sum += s.NUM_SHARE_ACQ;
        }
    }
    return sum;
}

// The same sum for one employee; an employee without share rows has the sum 0 and so gives false.
bool TDataModule4::HasShareAcquisitions(const QString& empNo, int firstGroup, int lastGroup) const
{
    double sum = 0;
    const auto it = shares_.constFind(empNo);
    if (it != shares_.constEnd()) {
        for (const ShareAcquisition& s : *it) {
            if (s.GRPID >= firstGroup && s.GRPID <= lastGroup)
                sum += s.NUM_SHARE_ACQ;
        }
    }
    return sum != 0;
}

#include "DataModule3.h"

#include "GenerationLog.h"
#include "MosqSplitRebuild.h"
#include "common/DateFunctions.h"
#include "common/RunFeedback.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "shell/WorkingContext.h"



namespace {

// The first row of the statement as a row of values; nothing when it returns none.
std::optional<Appendix8ARow> firstRow(db::Query& q, QString* error)
{
    if (!q.open()) {
        *error = q.lastError();
        return std::nullopt;
    }
    if (q.eof())
        return std::nullopt;
    QVariantMap values;
    for (const QString& f : q.fieldNames())
        values.insert(f.toUpper(), q.value(f));
    return Appendix8ARow(values);
}

// The one place the engine rebuilds the year's MOSQ/MENDAKI split; its lines go to the message list.
bool RebuildMosqSplit(db::Connection& conn, const shell::WorkingContext& context, RunFeedback& feedback, QString* error)
{
    const RunResult result = GenerateMosqSplit(conn, context, feedback);
    if (result.IsOk())
        return true;
    *error = result.Message;
    return false;
}

} // namespace

QString TDataModule3::WriteRefusedMessage(const db::Connection& connection)
{
    if (!connection.lastErrorIsLock())
        return connection.lastError();
    // One sentence of its own: the layer's lock sentence does not know that the run changed nothing.
    return QStringLiteral("The company database %1 is locked: another user is writing to this company, for example "
                          "a Period Initialize or a generation; your previous records are unchanged, so run the "
                          "generation again when that has finished.")
        .arg(connection.displayName());
}

QString TDataModule3::MissingCompanyYearMessage() { return QStringLiteral("Unable to locate Company Year Database!"); }

QString TDataModule3::MissingParameterYearMessage()
{
    return QStringLiteral("Unable to locate IR8Apara Year Database!. Please setup the IRAS Parameter.");
}

TDataModule3::TDataModule3(db::Connection& connection, const shell::WorkingContext& context, RunFeedback& feedback)
    : conn_(connection), context_(context), feedback_(feedback), records_(context.UserId)
{
    DataModule3Create();
}

TDataModule3::~TDataModule3() = default;

void TDataModule3::DataModule3Create()
{
    AdjustmentAsOriginalCount = 0;
    OriginalCount = 0;
    AmendmentCount = 0;
    FExcludeIR21 = true;
    FRunPostPasses = true;
    FNoRoundFund = false;
    FGlobalZero = false;

    // The year's rows are looked up before anything is written, so a creation that fails changes
    // nothing.
    QString error;
    db::Query q(conn_);
    q.setSql(QStringLiteral("SELECT * FROM IR8APARA WHERE YEAR = '9998' ORDER BY CO_REG, COMPANY_CODE LIMIT 1"));
    if (auto row = firstRow(q, &error))
        referencePara_ = *row;
    if (!error.isEmpty()) {
        created_ = RunResult::Failure(error);
        return;
    }
    FDaysInYear = YearIsLeap(context_.IncomeYearNo()) ? 366 : 365;

    q.setSql(QStringLiteral("SELECT * FROM PAYPARA1 WHERE YEAR = :YEAR LIMIT 1"));
    q.bind(QStringLiteral("YEAR"), context_.IncomeYear);
    if (auto row = firstRow(q, &error)) {
        payPara1_ = *row;
        hasPayPara1_ = true;
    }
    if (!error.isEmpty()) {
        created_ = RunResult::Failure(error);
        return;
    }

    q.setSql(QStringLiteral("SELECT * FROM IR8APARA WHERE YEAR = :YEAR AND COALESCE(CO_REG, '') = COALESCE(:CO_REG, '') "
                            "ORDER BY COMPANY_CODE LIMIT 1"));
    q.bind(QStringLiteral("YEAR"), context_.IncomeYear);
    q.bind(QStringLiteral("CO_REG"), context_.CoReg);
    const std::optional<Appendix8ARow> para = firstRow(q, &error);
    if (!error.isEmpty()) {
        created_ = RunResult::Failure(error);
        return;
    }
    // The missing company year is told and creation goes on; the caller also finds it in the lines.
    QStringList warnings;
    if (!hasPayPara1_) {
        warnings << MissingCompanyYearMessage();
        feedback_.AddMessage(MissingCompanyYearMessage());
    }
    if (!para) {
        created_ = RunResult::Failure(MissingParameterYearMessage());
        created_.Lines = warnings;
        return;
    }
    para_ = *para;

    // Creation's writes are one transaction, begun IMMEDIATE like every write: they wait for another
    // user's write, and a creation that fails leaves the split and the user's log as they were.
    db::Transaction tx(conn_);
    if (!tx.isOpen()) {
        created_ = RunResult::Failure(WriteRefusedMessage(conn_));
        created_.Lines = warnings;
        return;
    }
    if (!RebuildMosqSplit(conn_, context_, feedback_, &error)) {
        created_ = RunResult::Failure(error);
        created_.Lines = warnings;
        return;
    }

    FRoundDown = true;
    FFormE = false;
    FMedisaveMode = false;
    FPeriod1 = context_.FirstPeriod();
    FPeriod2 = context_.LastPeriod();
    FPreviousYear = QString::number(context_.IncomeYearNo() - 1);
    if (context_.MultiCompany)
        FCompanyCode = context_.SelectedCompany;

    if (!ClearUserHistoryRows(conn_, context_.UserId, &error)) {
        created_ = RunResult::Failure(error);
        created_.Lines = warnings;
        return;
    }
    if (!tx.commit()) {
        created_ = RunResult::Failure(WriteRefusedMessage(conn_));
        created_.Lines = warnings;
        return;
    }
    created_ = RunResult::Success();
    created_.Lines = warnings;
}

#pragma once
// The generation data module: created once per output job after the two CPF modules, it prepares
// the income year (the MOSQ/MENDAKI split rebuilt, the year's parameter rows found, the option
// defaults, the user's P_HIST1 rows cleared) and holds what a run of RunGeneration builds: the
// user's IR8AR records, the counters and the options. Creation that cannot find the year's IR8APARA
// row fails; such a module is never run.
#include "Ir8aRecord.h"
#include "RecordCompletion.h"
#include "common/RunResult.h"

#include <QString>
#include <QVariantMap>

namespace db {
class Connection;
}
namespace shell {
class WorkingContext;
}
class RunFeedback;

class TDataModule3 {
public:
    // Runs DataModule3Create; see Created().
    TDataModule3(db::Connection& connection, const shell::WorkingContext& context, RunFeedback& feedback);
    ~TDataModule3();
    TDataModule3(const TDataModule3&) = delete;
    TDataModule3& operator=(const TDataModule3&) = delete;

    // The creation's outcome: an error ("Unable to locate IR8Apara Year Database!. Please setup the
    // IRAS Parameter.", a busy database, or a failing rebuild or statement) means the module must not
    // be run. Creation's writes (the split and the log clearing) are one transaction.
    const RunResult& Created() const { return created_; }

    db::Connection& Connection() const { return conn_; }
    const shell::WorkingContext& Context() const { return context_; }

    // Options, with their values after creation; RunGeneration sets them from its GenerationOptions.
    QString FYear;
    QString FPeriod1, FPeriod2;
    QString FBatch;
    QString FBatchFilter;
    int FRevision = 0;
    bool FExcludeIR21 = true;
    bool FRunPostPasses = true;
    bool FGlobalZero = false;
    bool FNoRoundFund = false;
    bool FMedisaveMode = false;
    bool FFormE = false;
    bool FRoundDown = true;

    // Run state.
    QString FEmpNo;
    QString FRequestedBatch;
    QString FPreviousYear;
    QString FCompanyCode;
    int FDaysInYear = 365;

    // Counters: IR21Count is cleared by each run, the others only at creation.
    qint16 IR21Count = 0;
    int AdjustmentAsOriginalCount = 0;
    int OriginalCount = 0;
    int AmendmentCount = 0;

    // The year's IR8APARA row of IncomeYear and CoReg, the reference row of year "9998" (empty when
    // missing) and the year's PAYPARA1 row (empty when missing).
    const Appendix8ARow& IR8APARA() const { return para_; }
    const Appendix8ARow& ReferencePara() const { return referencePara_; }
    const Appendix8ARow& PAYPARA1() const { return payPara1_; }
    bool HasPayPara1() const { return hasPayPara1_; }

    // The user's records of the last run.
    Ir8aRecordSet& Records() { return records_; }
    const Ir8aRecordSet& Records() const { return records_; }

    // The creation's messages for a missing PAYPARA1 row (creation goes on) and IR8APARA row (it fails).
    static QString MissingCompanyYearMessage();
    static QString MissingParameterYearMessage();
    // The message of the connection's write that could not begin or end because another user's write
    // lock outlasted the busy timeout (the user's previous rows are unchanged); any other failure's
    // own text.
    static QString WriteRefusedMessage(const db::Connection& connection);

private:
    void DataModule3Create();

    db::Connection& conn_;
    const shell::WorkingContext& context_;
    RunFeedback& feedback_;
    RunResult created_;
    Appendix8ARow para_;
    Appendix8ARow referencePara_;
    Appendix8ARow payPara1_;
    bool hasPayPara1_ = false;
    Ir8aRecordSet records_;
};


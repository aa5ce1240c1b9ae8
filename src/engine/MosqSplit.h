#pragma once
// The combined monthly "MOSQ" deduction of Muslim employees divided into the mosque building fund
// part (MOSQ) and the MENDAKI part, by the band table of the deduction's period, and summed per
// employee into the year's CONTR_FUND rows.
#include "EngineIssue.h"
#include "common/Currency.h"

#include <QList>
#include <QString>
#include <optional>
#include <vector>

struct MosqBand {
    Currency atLeast;   // the deduction is at least this
    Currency mosqPart;  // MOSQ takes this, MENDAKI the rest
};

// The bands of one period range, highest first. Below the last band the deduction is either halved
// (MENDAKI takes half rounded to cents) or MOSQ takes a fixed part.
struct MosqBandTable {
    QString lastPeriod;  // up to and including; empty for the open-ended latest table
    std::vector<MosqBand> bands;
    std::optional<Currency> fixedPartBelow;  // nothing: halved
};

const std::vector<MosqBandTable>& MosqBandTables();
const MosqBandTable& MosqBandTableFor(const QString& period);

struct MosqSplitPart {
    Currency mosq;
    Currency mendaki;
    Currency bandPart;            // the MOSQ part the band gives
    bool cutToDeduction = false;  // bandPart was above the deduction; MOSQ took all of it
};

// The split of one deduction (a positive amount, the deduction's absolute value). MENDAKI is never
// negative: a deduction below the band's MOSQ part goes wholly to MOSQ.
MosqSplitPart SplitMosqDeduction(const QString& period, Currency deduction);

// A row of the payroll's MOSQ deductions, summed per employee and period (deductions negative).
struct MosqDeductionRow {
    QString empcode;
    QString period;
    std::optional<Currency> amount;  // empty when the pay rows held a null
};

struct ContrFundRow {
    QString YEAR;
    QString EMP_NO;
    QString CATEGORY = QStringLiteral("MOSQ");
    Currency CODE1_AMT;  // MOSQ
    Currency CODE2_AMT;  // MENDAKI
    Currency TOTAL_AMT;
    bool ADJUST = false;  // overwritten by the user: kept as it is by every rebuild
};

struct MosqSplitResult {
    std::vector<ContrFundRow> rows;  // the rows to write, one per employee not adjusted by the user
    QList<EngineIssue> messages;     // lines for the message list; the rebuild goes on
    QString error;                   // non-empty: a row does not add up and nothing may be written
};

// The rebuild of the year's split. adjustedRows are the year's rows the user overwrote; their
// employees keep them unchanged. Rows are checked after the whole year is built, every one of them.
MosqSplitResult BuildMosqSplit(const QString& incomeYear, const std::vector<MosqDeductionRow>& deductions,
                               const std::vector<ContrFundRow>& adjustedRows);

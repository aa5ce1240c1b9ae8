#pragma once
// The check of the tax-line setup before a run maps the first employee: every pay code that the
// selected employees' items use must have a tax line and, for a benefit, a column of the Appendix
// 8A record to go to. All problems are listed at once, so the user can correct the setup in one go
// and no employee is half mapped.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

enum class PayItemKind { Overtime, Shift, RestDay, Allowance };

struct UsedPayCode {
    PayItemKind kind = PayItemKind::Allowance;
    QString code;                    // OTTYPE, SHIFT_STATUS, RESTDAY_TYPE or ALLW_DED_CODE
    std::optional<QString> taxLine;  // the setup row's tax line as text; nothing without a setup row
    QString benefitField;            // BFIELD of an allowance
    bool medicalBenefit = false;     // IsMedicalBenefitCode of an allowance
};

// The messages for the codes whose setup is incomplete, in the order given. An allowance code
// without a setup row of the year is not a problem (its items are passed over); overtime types are
// to be given only for items whose sum is not zero. `appendixColumns` are the IRDX8A column names.
QStringList CheckTaxLineSetup(const QList<UsedPayCode>& used, const QStringList& appendixColumns);

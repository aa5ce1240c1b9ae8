#pragma once
// The IR8A gateway message and the supplementary file built on it: one 58-line detail per employee
// of the run with an IR8AR row of the file's type, then the trailer with the count and twelve totals.
// The supplementary file is the same builder with the lines it fixes overridden.
#include "GatewayRun.h"
#include "common/Currency.h"

#include <array>

class Appendix8ARow;
struct Ir8aRecord;
struct SubmissionEmployee;

namespace gateway {

// The IR8A file under the options' Ir8aFile. An employee without a "C" row is skipped without a
// row; record problems are logged and never stop the file. Cancelled or an error leaves no file.
IncomeTaxFileResult WriteIr8aFile(const GatewayWriter& writer);
// The supplementary file under the options' SupplementFile: the employees whose "L" row has a bonus;
// kept when nobody qualifies.
IncomeTaxFileResult WriteIr8aSupplementFile(const GatewayWriter& writer);

class Ir8aMessage {
public:
    explicit Ir8aMessage(const GatewayWriter& writer) : w_(writer) {}
    virtual ~Ir8aMessage() = default;
    Ir8aMessage(const Ir8aMessage&) = delete;
    Ir8aMessage& operator=(const Ir8aMessage&) = delete;

    IncomeTaxFileResult Write();

protected:
    // The trailer's totals, MOA 353 to 364.
    using Totals = std::array<qint64, 12>;
    enum Total { T353, T354, T355, T356, T357, T358, T359, T360, T361, T362, T363, T364 };

    // What one detail is built from.
    struct Detail {
        const SubmissionEmployee& e;
        const Ir8aRecord& r;
        const Appendix8ARow& a8;
        QString where;        // "Employee E001", for the overflow rows
        QString occupation;   // the "OCU" description, empty without a row
        bool hasOccupation = false;
        QString nationality;  // the "NAT" row's N1CLAIM, empty without a row
    };

    virtual QString Path() const;
    virtual GatewayFile Kind() const { return GatewayFile::Ir8a; }
    virtual QString RecordType() const { return QStringLiteral("C"); }
    virtual bool Takes(const Ir8aRecord&) const { return true; }
    virtual bool ReadsAppendix8A() const { return true; }
    virtual bool ChecksIdentityForms() const { return true; }
    virtual QString ReadyText() const;
    virtual QString DoneText() const { return QStringLiteral("File(IR8A) have been generated."); }
    virtual QString CountLabelText() const { return QStringLiteral("Total IR8A Employee Count : "); }

    // Lines 6 to 16, from AWQ to AWD.
    virtual QStringList Indicators(const Detail& d);
    // The checks of the party line beyond the country's: passport-only occupation, postal code.
    virtual void CheckParty(const Detail& d);
    // The occupation field of the party line.
    virtual QString PartyOccupation(const Detail& d);
    // Lines 19 to 45, adding to the totals.
    virtual QStringList Amounts(const Detail& d);
    // Lines 47 to 56, DTM 155 to 164.
    virtual QStringList Dates(const Detail& d);
    virtual QString FundDescription(const Detail& d);

    QString Moa(const QString& qualifier, const QString& amount, const Detail& d);
    QString Cents(Currency amount) const;
    QString Text(const QString& value, const QString& segment);
    int Year() const;
    bool InYear(const QDate& date, int year) const;
    QDate HiredDate(const SubmissionEmployee& e) const;

    const GatewayWriter& w_;
    Totals totals_{};

private:
    QStringList DetailLines(const Detail& d, int sequence);
    QString Nationality(const Detail& d);
    QString Section45(const Detail& d);
    QString Party(const Detail& d);
    QStringList Trailer(int count);
};

} // namespace gateway

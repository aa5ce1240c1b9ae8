#pragma once
// The submission data module: what the file writers of one run read, loaded once and kept per
// employee. Creation stands on the income year's PAYPARA1 and IR8APARA rows (and, in multi-company
// mode with a selected company, its PAYPARA2 row), tells when one is missing and goes on. The
// user's IR8AR and the IRDX8A rows are read at their first use, after the run's generation has
// rewritten them, and so are the IR8S figures' rows, which are many and needed only by the IR8S
// file; everything else is read at creation.
#include "engine/Ir8aRecord.h"
#include "engine/Ir8sSourceRows.h"
#include "engine/RecordCompletion.h"
#include "common/RunResult.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <map>
#include <optional>
#include <vector>

namespace db {
class Connection;
}
namespace shell {
class WorkingContext;
}
class RunFeedback;

// One APPD8B row of a share-plan section.
struct ShareAcquisition {
    QString EMP_NO;
    QString YEAR;
    int GRPID = 0;
    QString TYPE;  // "A_ESOP", "B_EESOP", "C_CSOP", "D_ERIS"
    qint64 INC_NO = 0;
    QString RCB_NO;
    QString COMPY_NAME;
    QString SHARE_TYPE;
    QDate DATE_SOG;
    QDate DATE_ESO;
    // Per-share prices and share counts: the file shows them with five decimals, more than a
    // Currency holds, and nothing adds them up.
    double PRICE_SO = 0, MKT_VAL_SOG = 0, MKT_VAL_ESO = 0;
    double NUM_SHARE_ACQ = 0;
    Currency EESOP, CSOP, ERIS;
    Currency GROSS_NQTE, GROSS_SOG;
    QString REMARK1, REMARK2;
};

class TDataModule4 {
public:
    // Runs the creation; see Created().
    TDataModule4(db::Connection& connection, const shell::WorkingContext& context, RunFeedback& feedback);
    ~TDataModule4();
    TDataModule4(const TDataModule4&) = delete;
    TDataModule4& operator=(const TDataModule4&) = delete;

    // An error when a table could not be read (the module must not be used); the missing-row
    // messages, which do not stop the run, are its Lines.
    const RunResult& Created() const { return created_; }

    db::Connection& Connection() const { return conn_; }
    const shell::WorkingContext& Context() const { return context_; }

    // The positioned rows; empty when missing.
    const Appendix8ARow& paypara1() const { return paypara1_; }
    bool HasPayPara1() const { return hasPayPara1_; }
    const Appendix8ARow& ir8apara() const { return ir8apara_; }
    bool HasIr8aPara() const { return hasIr8aPara_; }
    const Appendix8ARow& TableCompany() const { return tableCompany_; }
    bool HasTableCompany() const { return hasTableCompany_; }

    // Multi-company mode with a selected company: the headers read the PAYPARA2 row.
    bool UsesSelectedCompany() const;
    // The row the headers take the registration number and employer name from, whether it exists
    // and the row to log once per run when it does not.
    const Appendix8ARow& EmployerRow() const;
    bool HasEmployerRow() const;
    QString MissingEmployerRowMessage() const;

    // The CODE row of the category and code (blanks around the code ignored), or null.
    const Appendix8ARow* Code(const QString& category, const QString& code) const;

    // The user's IR8AR row of the employee and type, or null.
    const Ir8aRecord* Ir8ar(const QString& empNo, const QString& type);
    // All of the user's IR8AR rows in the order USERID;EMPCODE;TYPE.
    std::vector<const Ir8aRecord*> Ir8arRows();
    // The employee's IRDX8A rows of the income year with the document, in the order
    // EMPCODE;YEAR;REC_ID;DOCUMENT: of REC_ID recId (any REC_ID when empty), and of the revision
    // when it is above 0.
    std::vector<Appendix8ARow> Irdx8a(const QString& empNo, const QString& recId, const QString& document, int revision);
    // Forgets the IR8AR, IRDX8A and IR8S figures' rows read so far, so the next look-up reads them
    // again, and reads EMPMERGE again: for a caller that runs a generation after the module was created.
    void ReloadRecords();
    // The failure of a read at first use; the look-ups then find nothing.
    const QString& LookupError() const { return lookupError_; }

    // The employee's IRREFUND rows of the income year in RECNO order.
    const std::vector<Appendix8ARow>& Refunds(const QString& empNo) const;
    // The EMPMERGE row whose EMP_NO2 is the employee, or null.
    const Appendix8ARow* EmpMerge(const QString& empNo2) const;
    // Whether the employee has pay history (P_HTRX) in the income year, as the generation reads it: in
    // multi-company mode with a selected company, in that company. The number is compared without
    // regard to case.
    bool HasPay(const QString& empNo) const;
    // The rows the IR8S figures are made from, read at their first use, so that a run reads them
    // after its generation, and kept until ReloadRecords; empty, with LookupError(), when they cannot
    // be read.
    const Ir8sSourceRows& Ir8sSource();

    // The employee's rows of a share-plan section in the groups firstGroup to lastGroup, with a
    // number of shares acquired other than 0, in GRPID;INC_NO order.
    std::vector<ShareAcquisition> ShareSection(const QString& type, const QString& empNo, int firstGroup,
                                               int lastGroup) const;
    std::vector<ShareAcquisition> wwQueryESOP(const QString& empNo, int firstGroup, int lastGroup) const;
    std::vector<ShareAcquisition> wwQueryEESOP(const QString& empNo, int firstGroup, int lastGroup) const;
    std::vector<ShareAcquisition> wwQueryCSOP(const QString& empNo, int firstGroup, int lastGroup) const;
    std::vector<ShareAcquisition> wwQueryERIS(const QString& empNo, int firstGroup, int lastGroup) const;
    // The shares acquired by all employees in the groups.
    double QueryIR8BCheck(int firstGroup, int lastGroup) const;
    // Whether the employee's shares acquired in the groups do not sum to 0.
    bool HasShareAcquisitions(const QString& empNo, int firstGroup, int lastGroup) const;
    // In multi-company mode the share rows are those of the selected company (none when no company
    // is selected); creation calls it. False with LookupError() when APPD8B cannot be read.
    bool RestrictShareQueriesToCompany();

    static QString MissingCompanyYearMessage() { return QStringLiteral("Company Year not found!"); }
    static QString MissingParameterYearMessage() { return QStringLiteral("IR8APARA Year not found!"); }
    static QString MissingCompanyMessage() { return QStringLiteral("Company Name not found !"); }

private:
    void DataModule4Create();
    bool LoadShareRows(bool restricted);
    bool EnsureIr8ar();
    bool EnsureIrdx8a();
    bool LoadEmpMerge();

    db::Connection& conn_;
    const shell::WorkingContext& context_;
    RunFeedback& feedback_;
    RunResult created_;

    Appendix8ARow paypara1_, ir8apara_, tableCompany_;
    bool hasPayPara1_ = false;
    bool hasIr8aPara_ = false;
    bool hasTableCompany_ = false;

    std::map<std::pair<QString, QString>, Appendix8ARow> codes_;
    QHash<QString, Appendix8ARow> empMerge_;
    QHash<QString, std::vector<Appendix8ARow>> refunds_;
    QSet<QString> paid_;  // upper-cased employee numbers
    std::optional<Ir8sSourceRows> ir8s_;
    QHash<QString, std::vector<ShareAcquisition>> shares_;

    std::optional<Ir8aRecordSet> ir8ar_;
    std::optional<QHash<QString, std::vector<Appendix8ARow>>> irdx8a_;
    QString lookupError_;
};

// The module of the latest run; each creation replaces it, and a module clears it when it is freed.

// A date column of a row read by the module: null when empty.
QDate RowDate(const Appendix8ARow& row, const QString& column);

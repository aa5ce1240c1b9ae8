#pragma once
// The employee's Appendix 8A rows (IRDX8A) as the generation run reads and writes them. The main row
// of an employee is the row of the income year with REC_ID "O", the run's document (batch letter)
// and revision, and in multi-company mode the selected company. Column names written here are this
// program's own or names from data that were checked against the table's columns first.
//
// A run keeps the rows of the year (KeepRows, one statement) and reads are then answered from them;
// every write goes to the table and to the kept row, so while rows are kept the table is written only
// through the store, and the store lives no longer than the run. A store that keeps nothing reads the
// employee's rows at each call.
#include "RecordCompletion.h"
#include "platform/db/PreparedQueries.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>
#include <vector>

namespace db {
class Connection;
class Query;
}

struct Appendix8AKey {
    QString year;
    QString document;     // the batch letter; may be empty
    int revision = 0;
    bool multiCompany = false;
    QString companyCode;  // multi-company mode: the selected company
};

class Appendix8AStore {
public:
    Appendix8AStore(db::Connection& conn, Appendix8AKey key);
    ~Appendix8AStore();

    // Reads the table's columns; false with `error` when the table cannot be read.
    bool Open(QString* error);
    // Reads every row of the year once; the store answers from them from now on.
    bool KeepRows(QString* error);
    bool HasColumn(const QString& column) const { return columns_.contains(column.toUpper()); }
    const Appendix8AKey& Key() const { return key_; }

    // The employee's main row, or nothing. `error` is set when the read fails.
    std::optional<Appendix8ARow> FindMain(const QString& empNo, QString* error) const;
    // The row of the year with REC_ID `recId`, the document and the run's revision (any company).
    std::optional<Appendix8ARow> FindRecord(const QString& empNo, const QString& recId, const QString& document,
                                            QString* error) const;
    // Appends the main row (REC_COUNT_ID 1, RECORDID 0; COMPANY_CODE in multi-company mode, which
    // must not be blank: "CompanyCode is blank!. Please select the company to generate the IRAS
    // record.").
    bool AppendMain(const QString& empNo, QString* error);
    // Sets columns of the main row (an existing one).
    bool UpdateMain(const QString& empNo, const QVariantMap& values, QString* error);
    // Adds to one column of the main row, appending the row when it is missing.
    bool AddToMain(const QString& empNo, const QString& column, Currency amount, QString* error);
    // Every row of the employee for the year and the document (in multi-company mode of the company).
    bool DocumentRows(const QString& empNo, std::vector<Appendix8ARow>& rows, QString* error) const;
    // The final run's amendment rows: REC_ID "O", DOCUMENT "A" and the company (an empty company in
    // single-company mode matches rows without one).
    bool AmendmentRows(const QString& empNo, std::vector<Appendix8ARow>& rows, QString* error) const;
    // The first row (in table order) of the year, REC_ID, REC_COUNT_ID, document and the run's
    // revision (in multi-company mode of the company), with its row id as ROWID_.
    std::optional<Appendix8ARow> FindRow(const QString& empNo, const QString& recId, int recCountId,
                                         const QString& document, QString* error) const;
    // Sets columns of the row with that row id (a row of FindRow).
    bool UpdateRow(qint64 rowId, const QVariantMap& values, QString* error);

private:
    struct KeptRow {
        qint64 rowId = 0;
        QVariantMap values;  // by upper-case column name; NULL columns left out
    };
    static bool InKeyOrder(const KeptRow& a, const KeptRow& b);
    bool readRows(const QString& empNo, QHash<QString, std::vector<KeptRow>>& rows, QString* error) const;
    // The employee's rows: the kept ones, or read into `scratch`; null when the read fails.
    std::vector<KeptRow>* rowsOf(const QString& empNo, std::vector<KeptRow>& scratch, QString* error) const;
    // The row of the year with REC_ID `recId`, the document and the run's revision.
    bool isRecord(const QVariantMap& values, const QString& recId, const QString& document) const;
    // In multi-company mode a row of the store's company.
    bool ofCompany(const QVariantMap& values) const;
    // The first such row (of the company when asked) with the lowest REC_COUNT_ID.
    KeptRow* lowestCount(std::vector<KeptRow>& rows, const QString& recId, const QString& document,
                         bool ofCompanyOnly) const;
    KeptRow* mainRow(std::vector<KeptRow>& rows) const;
    bool update(KeptRow& row, const QVariantMap& values, QString* error);

    db::Connection& conn_;
    Appendix8AKey key_;
    QSet<QString> columns_;
    bool kept_ = false;
    // The year's rows by EMPCODE, each employee's in key order.
    mutable QHash<QString, std::vector<KeptRow>> rows_;
    db::PreparedQueries statements_;
};

// A column name for SQL text: double-quoted, as AV/RENT_EMPLOYER and 2%BASE_SALARY need.
QString QuotedColumn(const QString& column);

#pragma once
// The two reports of the e-mail window that tell which employees were mailed: the e-mail report
// (the user's employees marked sent by the last run) and the checking listing of an Exchange run
// (the run's sent list without those who left before this month).
#include "platform/report/Report.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace db {
class Connection;
}
namespace shell {
class WorkingContext;
}

namespace distribution {

class EmailReport {
public:
    EmailReport();
    EmailReport(const EmailReport&) = delete;
    EmailReport& operator=(const EmailReport&) = delete;

    // The user's employees with EMPSTATUS "I" that the access and hide-wage filters let through, by
    // company and number. False with `error` when they cannot be read.
    bool Load(db::Connection& conn, const shell::WorkingContext& context, const QString& companyName,
              const QString& title, QString* error);
    int RowCount() const { return rows_.rowCount(); }

    report::Layout ppReportEmail;

private:
    report::MemoryDataSource rows_;
    report::Element* companyLabel_ = nullptr;
    report::Element* plbltitle_ = nullptr;
};

class MailCheckingListing {
public:
    MailCheckingListing();
    MailCheckingListing(const MailCheckingListing&) = delete;
    MailCheckingListing& operator=(const MailCheckingListing&) = delete;

    // The employees of `sentList` by number that the user may see, those who left in a month before
    // `today`'s left out.
    bool Load(db::Connection& conn, const shell::WorkingContext& context, const QStringList& sentList, bool passwordMode, const QString& assessmentYear,
              const QString& companyName, const QDate& today, QString* error);
    int RowCount() const { return rows_.rowCount(); }

    report::Layout ppReport2;

private:
    report::MemoryDataSource rows_;
    report::Element* companyLabel_ = nullptr;
    report::Element* titleLabel_ = nullptr;
};

// "Mail IRAS Password YA-2023 successful send out employee listing" or "Mail IRAS Form YA-...".
QString CheckingListingTitle(bool passwordMode, const QString& assessmentYear);

} // namespace distribution

#pragma once
// The logon to a company through the picker, as a user runs it, and what it showed.
#include <QString>
#include <QStringList>
#include <ostream>

namespace testing_support {
class DemoCompany;
}

namespace servertest {

struct LogonSeen {
    QStringList messages;
    bool mainWindow = false;
    QStringList panels;
    QString queryName;
    int employeeCount = -1;
    int quitCode = -1;

    bool operator==(const LogonSeen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const LogonSeen& s);

// The logon of `id` to `code` of the demo's installation, the company connection waiting
// `busyTimeout` milliseconds for another user's write lock.
LogonSeen logonThroughPicker(const testing_support::DemoCompany& demo, const QString& code, const QString& id,
                             const QString& password, int busyTimeout = 10000);

// The re-index command of the picker (F10 on the company's row, answered Yes): the messages shown.
QStringList reindexThroughPicker(const testing_support::DemoCompany& demo, const QString& code);

} // namespace servertest

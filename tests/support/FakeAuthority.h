#pragma once
// The fake tax authority (fake_authority.py) for the submitter's tests: started through QProcess on
// 127.0.0.1 with a port the system picks, stopped when the object goes. Every wait has a timeout,
// and the fake ends itself after its lifetime in any case.
#include "support/ListeningProcess.h"

#include <QJsonObject>
#include <QList>
#include <QString>

namespace testing_support {

class FakeAuthority {
public:
    FakeAuthority() = default;
    ~FakeAuthority();
    FakeAuthority(const FakeAuthority&) = delete;
    FakeAuthority& operator=(const FakeAuthority&) = delete;

    // Starts the scenario, recording every request into `recordFile`. False with error() when the
    // fake did not report its port in time.
    bool start(const QString& scenario, const QString& recordFile, int lifetimeSeconds = 120);
    void stop();
    int port() const { return port_; }
    QString error() const { return error_; }

    // The requests so far, one object each: method, path, headers (object), body.
    QList<QJsonObject> requests() const;
    // Those whose path ends with `suffix` (any case).
    QList<QJsonObject> requests(const QString& suffix) const;

    // The responses file, as the fake reads it.
    static QString responsesFile();
    static QJsonObject responses();

private:
    ListeningProcess process_;
    QString recordFile_;
    QString error_;
    int port_ = 0;
};

} // namespace testing_support

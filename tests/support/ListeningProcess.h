#pragma once
// A helper server of the tests (a Python program) that prints "LISTENING <port>" once it accepts
// connections on 127.0.0.1: started through QProcess, stopped when the object goes. Every wait has
// a timeout.
#include <QProcess>
#include <QString>
#include <QStringList>

namespace testing_support {

class ListeningProcess {
public:
    ListeningProcess() = default;
    ~ListeningProcess();
    ListeningProcess(const ListeningProcess&) = delete;
    ListeningProcess& operator=(const ListeningProcess&) = delete;

    // False with *error, which begins with `what`, when the program did not report its port in time.
    bool start(const QString& what, const QString& program, const QStringList& arguments, QString* error);
    void stop();
    int port() const { return port_; }

private:
    QProcess process_;
    int port_ = 0;
};

} // namespace testing_support

#pragma once
#include <QTemporaryDir>
#include <QString>

namespace testing_support {

// A temporary folder that also becomes the program folder and the per-user root (XDG_DATA_HOME) for
// the test's lifetime, so path mapping and settings never touch the real ones.
class TestEnvironment {
public:
    TestEnvironment();
    ~TestEnvironment();
    QString path() const { return dir_.path(); }
    QString programFolder() const;
    QString dataHome() const;

private:
    QTemporaryDir dir_;
    QByteArray previousXdg_;
    bool hadXdg_;
};

} // namespace testing_support

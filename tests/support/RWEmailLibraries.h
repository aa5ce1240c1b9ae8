#pragma once
// The mail libraries of the tests: the program's own libRWEmail.so, one that records its calls
// (rwemail/RecordingRWEmail.cpp) and one without SendMAPIMail. A test copies the one it wants into
// its program folder, where the loader looks first.
#include <QList>
#include <QString>
#include <QStringList>

namespace testing_support {

enum class RWEmailLibrary { Real, Recording, WithoutExport };

// Copies the library into `folder` as libRWEmail.so. False with *error when it cannot.
bool installRWEmail(RWEmailLibrary which, const QString& folder, QString* error);

struct RecordedMapiCall {
    QString window;
    QStringList arguments;  // arguments 2 to 9
    QList<bool> existed;    // for arguments 4 to 9: the file existed during the call
    QString body;           // the body file's text
};

// The calls the recording library wrote to `recordFile` (its KOVRA_RWEMAIL_RECORD).
QList<RecordedMapiCall> recordedMapiCalls(const QString& recordFile);

} // namespace testing_support

#pragma once
// RWEmail.ini, the profile of the mail library that the Exchange road calls: [Profile] Sender (the
// sending address) and Outbox (the folder messages are delivered to, a Windows path mapped).
#include <QString>

namespace mail {

struct RWEmailProfile {
    bool found = false;  // the file exists and has a [Profile] section
    QString sender;
    QString outbox;      // as written
};

// RWEmail.ini in `folder`; section and key names compared without regard to case, as Windows does.
RWEmailProfile readRWEmailProfile(const QString& folder);

// The outbox folder of a profile: mapped, and relative to `folder` when not absolute.
QString rwEmailOutbox(const RWEmailProfile& profile, const QString& folder);

}  // namespace mail

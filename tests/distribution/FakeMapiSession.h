/*
 * Answers each session call with a result code set by the test and tracks logon and store as two
 * flags, where only a code of 0 turns a flag on, so a caller can be driven down each failure
 * branch.
 */
#pragma once
// A mail-system session whose codes the test chooses.
#include "distribution/MapiSession.h"

namespace mail_demo {

class FakeMapiSession : public distribution::MapiSession {
public:
    quint32 initialize() override { return initCode; }
    quint32 logon(quintptr, quint32 flags) override
    {
        logonFlags = flags;
        loggedOn_ = logonCode == 0;
        return logonCode;
    }
    quint32 openDefaultStore() override
    {
        storeOpen_ = storeCode == 0;
        return storeCode;
    }
    void closeStore() override { storeOpen_ = false; }
    void logoff(quintptr, quint32) override { loggedOn_ = false; }
    // Kept as a count because a second release would go unnoticed in a flag.
    void uninitialize() override { ++uninitialized; }
    bool loggedOn() const override { return loggedOn_; }
    bool storeOpen() const override { return storeOpen_; }

    quint32 initCode = 0, logonCode = 0, storeCode = 0, logonFlags = 0;
    int uninitialized = 0;
    bool loggedOn_ = false, storeOpen_ = false;
};

} // namespace mail_demo

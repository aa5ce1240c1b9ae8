#pragma once
// The generation demo for runs of the annual tax statement archive: a work folder of the test's own
// and the mapped C: drive in a temporary user data folder, so that the archive root
// "C:\ARCHIVE\IRAS" of the demo's settings is the test's.
#include "engine/GenerationFixture.h"
#include "platform/paths/Paths.h"

#include <QTemporaryDir>

namespace archive_test {

class TaxArchiveDemo : public generation_test::GenerationDemo {
protected:
    void SetUp() override
    {
        GenerationDemo::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(work.isValid() && userData.isValid());
        context.WorkFolder = work.path();
        previousXdg = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", userData.path().toUtf8());
        root = paths::mapWindowsPath(QStringLiteral("C:\\ARCHIVE\\IRAS"));
    }
    void TearDown() override
    {
        qputenv("XDG_DATA_HOME", previousXdg);
        GenerationDemo::TearDown();
    }

    QTemporaryDir work;
    QTemporaryDir userData;
    QByteArray previousXdg;
    QString root;
};

} // namespace archive_test

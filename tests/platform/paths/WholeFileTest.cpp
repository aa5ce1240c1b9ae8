/*
 * Checks the failure text that the whole-file writers give, both when the device is full and when
 * something else went wrong. Each writer runs on a small device mounted at a temporary directory
 * and hands back an empty string for success or its error text, which reaches the test as an
 * optional. The second test passes an error number straight to writeFailureReason and so needs no
 * device.
 */
#include "platform/paths/WholeFile.h"
#include "support/ChildRun.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A device with room for 16 KiB: every way a file writer meets it says which device is full, where
// Qt's own text for it is often "Unknown error".
TEST(FullDevice, EveryWriterNamesTheDeviceThatHasNoSpaceLeft)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString device = dir.filePath("device");
    ASSERT_TRUE(QDir().mkpath(device));
    const QString path = QDir(device).filePath("IR8A.txt");
    const QString full = "no space left on the device of " + QDir::toNativeSeparators(device);
    const struct {
        const char* writer;
        std::function<QString()> write;
    } cases[] = {
        {"a whole file", [&] {
             QString error;
             return paths::writeWholeFile(QByteArray(64 * 1024, 'x'), path, &error) ? QString() : error;
         }},
        {"a scratch file", [&] {
             QString error;
             return paths::writeScratchFile(QByteArray(64 * 1024, 'x'), path, &error) ? QString() : error;
         }},
        {"small writes committed whole", [&] {
             QSaveFile file(path);
             if (!file.open(QIODevice::WriteOnly))
                 return file.errorString();
             // 1000 lines of 102 bytes make 102,000 bytes, far above the 16,384 the device holds.
             // The results of write are not looked at here, so the failure has to come out of
             // commitWhole.
             for (int line = 0; line < 1000; ++line)
                 file.write(QByteArray(100, 'x') + "\r\n");
             QString error;
             return paths::commitWhole(file, &error) ? QString() : error;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.writer);
        const std::optional<QString> error = testing_support::RunOnSmallDevice(device, 16 * 1024, [&] {
            const QString text = c.write();
            // Nothing cut short may stand under the final name.
            return QFile::exists(path) ? QStringLiteral("a file was left: ") + text : text;
        });
        // No value means the device could not be set up, while an empty string means the write
        // succeeded and fails the check below. The skip leaves the whole test, not just this
        // writer.
        if (!error)
            GTEST_SKIP() << "no small device can be mounted here";
        EXPECT_TRUE(error->endsWith(full)) << error->toStdString();
        EXPECT_FALSE(error->contains("Unknown error")) << error->toStdString();
    }
}

TEST(FullDevice, OtherFailuresKeepTheirOwnReason)
{
    EXPECT_EQ(paths::writeFailureReason("/out/IR8A.txt", "Permission denied", EACCES), "Permission denied");
    EXPECT_EQ(paths::writeFailureReason("/out/IR8A.txt", "File too large", EFBIG), "File too large");
    // EDQUOT counts as a full device, so the given text is replaced, and the directory of the
    // path, /out, names the device.
    EXPECT_EQ(paths::writeFailureReason("/out/IR8A.txt", "Disk quota exceeded", EDQUOT),
              "no space left on the device of /out");
}

} // namespace

/*
 * Runs a gateway writer against a seeded demo company and hands back what a test needs to judge
 * it: the result, the file from disk and the logged messages. SetUp fills the database and points
 * the options at files in a temporary folder. Tests then change the database or the members o,
 * context, fundName and feedback before calling write, which builds its data module, log and
 * employee list afresh on each call and so picks the changes up. header() is the shorter path,
 * giving header lines without employees or a file, and asFile turns such lines into bytes for the
 * layout checker.
 */
#pragma once
// The gateway writers' fixture: the demo company with the six gateway employees, the run's options
// (Original batch, revision 1, run on 31 March 2023) and a writer's file read back.
#include "engine/CurrencyPrinter.h"
#include "engine/GenerationFixture.h"
#include "gateway/GatewayRun.h"
#include "gateway/Ir8aMessage.h"
#include "platform/db/Transaction.h"
#include "shell/WorkingContext.h"
#include "submission/DataModule4.h"
#include "submission/GenerateIncomeTaxFiles.h"
#include "submission/IncomeTaxErrorLog.h"
#include "submission/SubmissionEmployee.h"
#include "support/GatewayCompany.h"
#include "support/RecordingRunFeedback.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>

namespace gateway_test {

// exists is kept apart from bytes because an empty file and an absent one both give no bytes.
struct Written {
    IncomeTaxFileResult result;
    bool exists = false;
    QByteArray bytes;
    QStringList lines;
    QStringList logged;

    // The first line that begins with the text, or empty.
    QString line(const QString& start, int from = 0) const
    {
        // The start index must not be negative; one past the end gives an empty string.
        for (int i = from; i < lines.size(); ++i) {
            if (lines[i].startsWith(start))
                return lines[i];
        }
        return {};
    }
};

enum class Message { Ir8a, Supplement };

class GatewayDemo : public generation_test::GenerationDemo {
protected:
    void SetUp() override
    {
        GenerationDemo::SetUp();
        // A failed ASSERT inside the base SetUp returns from that function only, so it has to be
        // checked here before going on.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(dir.isValid());
        testing_support::AddGatewayCompany(*conn, context.CoReg);
        if (HasFatalFailure())
            return;
        // The seeding call above is given the registration number set before, so the switch to the
        // gateway one comes after it.
        context.CoReg = testing_support::GatewayRegistrationNo;
        exec(QStringLiteral("DELETE FROM ERRORLOG WHERE USERID = 'MASTER'"));
        o.Ir8aFile = dir.filePath(QStringLiteral("DEMO_CS_IR8A.txt"));
        o.SupplementFile = dir.filePath(QStringLiteral("DEMO_CS_IR8ASUP.txt"));
        o.Ir8sFile = dir.filePath(QStringLiteral("DEMO_CS_IR8S.txt"));
        o.App8aFile = dir.filePath(QStringLiteral("DEMO_CS_App8A.txt"));
        o.App8bFile = dir.filePath(QStringLiteral("DEMO_CS_APP8B.txt"));
        o.Revision = 1;
        o.RunDate = QDate(2023, 3, 31);
    }

    using Writer = std::function<IncomeTaxFileResult(const gateway::GatewayWriter&)>;

    Written write(Message message, const QStringList& only = {})
    {
        if (message == Message::Ir8a)
            return write(gateway::WriteIr8aFile, o.Ir8aFile, only);
        return write(gateway::WriteIr8aSupplementFile, o.SupplementFile, only);
    }

    Written write(const Writer& writeFile, const QString& path, const QStringList& only = {})
    {
        Written w;
        TDataModule4 dm(*conn, context, feedback);
        EXPECT_FALSE(dm.Created().IsError()) << dm.Created().Message.toStdString();
        IncomeTaxErrorLog log(*conn, QStringLiteral("MASTER"));
        std::vector<SubmissionEmployee> employees;
        QString error;
        // EXPECT is used because ASSERT does not compile in a function that returns a value; after
        // a failed load the writer therefore still runs.
        EXPECT_TRUE(LoadIncomeTaxEmployees(dm, o, employees, &error)) << error.toStdString();
        if (!only.isEmpty())
            std::erase_if(employees, [&](const SubmissionEmployee& e) { return !only.contains(e.EMP_NO); });
        const gateway::GatewayWriter writer{{dm, employees, o, log, feedback}, fundName};
        const IncomeTaxFileResult result = writeFile(writer);
        // read() replaces the whole struct, so the result and the messages are filled in after it.
        w = read(path);
        w.result = result;
        w.logged = log.Messages();
        return w;
    }

    // A file as it lies on disk, its lines without their CR LF.
    static Written read(const QString& path)
    {
        Written w;
        QFile f(path);
        w.exists = f.exists();
        if (f.open(QIODevice::ReadOnly))
            w.bytes = f.readAll();
        for (const QByteArray& l : w.bytes.split('\n')) {
            // The piece after the last LF is empty and skipped. chopped(1) takes off one character
            // unchecked, which has to be the CR. Latin-1 keeps one character per byte, so column
            // positions hold.
            if (!l.isEmpty())
                w.lines << QString::fromLatin1(l.chopped(1));
        }
        return w;
    }

    QStringList header(gateway::GatewayFile file, QStringList* logged = nullptr)
    {
        TDataModule4 dm(*conn, context, feedback);
        IncomeTaxErrorLog log(*conn, QStringLiteral("MASTER"));
        const std::vector<SubmissionEmployee> none;
        const QStringList lines = gateway::IraslineHeader(gateway::GatewayWriter{{dm, none, o, log, feedback}, {}}, file);
        if (logged)
            *logged = log.Messages();
        return lines;
    }

    static QByteArray asFile(const QStringList& lines)
    {
        // Header lines come with names in their stored case, while the writers' files hold them in
        // upper case, hence the conversion.
        QByteArray bytes;
        for (const QString& l : lines)
            bytes += l.toUpper().toLatin1() + "\r\n";
        return bytes;
    }

    IncomeTaxRunOptions o;
    QString fundName;
    RecordingRunFeedback feedback;
    QTemporaryDir dir;
};

} // namespace gateway_test

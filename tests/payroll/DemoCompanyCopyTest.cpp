// The demo-company fixture: every installation a copy of its own of what the demo builder made for its
// options, at the program's schema level unless the payroll application's state is asked for.
#include "payroll/DemoBuilder.h"
#include "shell/SchemaUpgrade.h"
#include "support/DemoCompany.h"
#include "support/RecordingRunFeedback.h"
#include "support/SqlHelpers.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using testing_support::DemoCompany;

// Runs once per database kind. Each test builds its own companies and sets up a DemoScope for one
// before opening it.
class DemoCompanyCopies : public ::testing::TestWithParam<db::Kind> {
protected:
    static std::unique_ptr<db::Connection> open(const DemoCompany& demo)
    {
        auto conn = demo.freeTables() ? demo.connect() : demo.connectAsAdmin();
        EXPECT_TRUE(conn->isConnected()) << conn->lastError().toStdString();
        return conn;
    }
    static QStringList schemaOf(db::Connection& conn)
    {
        // SQLite keeps no text for the indexes it creates by itself. Without COALESCE that null
        // would blank the whole line and hide the index's name from the comparison.
        return testing_support::column(conn, QStringLiteral("SELECT type || ' ' || name || ' ' || COALESCE(sql, '') "
                                                            "FROM sqlite_master ORDER BY type, name"));
    }
    static QByteArray read(const QString& path)
    {
        // Opened without the Text flag, so line ends arrive unchanged and the tests can look for
        // "\r\n".
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return file.readAll();
    }
};

TEST_P(DemoCompanyCopies, AreAtTheProgramsSchemaLevelSoTheUpgradeChangesNothing)
{
    DemoCompany demo(GetParam());
    ASSERT_TRUE(demo.ok()) << demo.error().toStdString();
    testing_support::DemoScope scope(demo);
    auto conn = open(demo);
    EXPECT_EQ(shell::ReadUpgradeLevel(*conn), shell::LevelCurrent);
    const QStringList before = schemaOf(*conn);
    RecordingRunFeedback feedback;
    ASSERT_TRUE(shell::UpgradeCompanyDatabase(*conn, feedback).complete);
    // The schema is read again through a new connection, so the comparison does not rest on
    // anything the upgrading connection still holds.
    conn = open(demo);
    EXPECT_EQ(schemaOf(*conn), before);
}

TEST_P(DemoCompanyCopies, FollowTheirOptions)
{
    // The second and third cases each differ from the first in one option, so a failure points to
    // the option that was not followed.
    const struct {
        int employees;
        bool beforeUpgrade;
    } cases[] = {{3, false}, {3, true}, {5, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.employees << " employees, before upgrade " << c.beforeUpgrade);
        payroll::DemoOptions options;
        options.employees = c.employees;
        options.beforeUpgrade = c.beforeUpgrade;
        DemoCompany demo(GetParam(), options);
        ASSERT_TRUE(demo.ok()) << demo.error().toStdString();
        testing_support::DemoScope scope(demo);
        auto conn = open(demo);
        // The writer must be given the kind the company was really built with, since its staff is
        // the expected count.
        options.freeTables = demo.freeTables();
        const payroll::DemoCompanyWriter writer(payroll::demoCompanies(options).front());
        EXPECT_EQ(testing_support::column(*conn, QStringLiteral("SELECT COUNT(*) FROM EMPLOYEE")),
                  QStringList{QString::number(writer.staff().size())});
        // IRASAPI serves as the mark of the upgrade: present at the program's level, absent in the
        // payroll application's state.
        EXPECT_EQ(shell::TableExists(*conn, QStringLiteral("IRASAPI"), false), !c.beforeUpgrade);
    }
}

TEST_P(DemoCompanyCopies, AreTheirOwnAndTheirProgramFilesNameTheirOwnDataFolder)
{
    DemoCompany first(GetParam());
    DemoCompany second(GetParam());
    ASSERT_TRUE(first.ok() && second.ok()) << first.error().toStdString() << second.error().toStdString();
    {
        testing_support::DemoScope scope(first);
        auto conn = open(first);
        // If the two companies shared a database, this would empty EMPSERV for the second as well,
        // and the count below would be "0".
        testing_support::exec(*conn, QStringLiteral("DELETE FROM EMPSERV"));
    }
    testing_support::DemoScope scope(second);
    auto conn = open(second);
    EXPECT_NE(testing_support::column(*conn, QStringLiteral("SELECT COUNT(*) FROM EMPSERV")), QStringList{"0"});

    for (const DemoCompany* demo : {&first, &second}) {
        const QByteArray data = demo->dataFolder().toUtf8();
        // The search includes the line end, so a longer path that merely begins with this folder
        // does not pass.
        EXPECT_TRUE(read(demo->programFolder() + "/KOVRA.ini").contains("DIR=" + data + "/\r\n"));
        EXPECT_TRUE(read(demo->programFolder() + "/RWEmail.ini").contains("Outbox=" + data + "/outbox\r\n"));
        EXPECT_EQ(demo->summary().dataFolder, demo->dataFolder());
    }
}

INSTANTIATE_TEST_SUITE_P(BothKinds, DemoCompanyCopies, KOVRA_BOTH_DEMO_KINDS);

} // namespace

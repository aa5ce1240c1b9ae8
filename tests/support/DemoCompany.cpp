#include "support/DemoCompany.h"

#include "payroll/DemoCompanyWriter.h"
#include "payroll/DemoSecrets.h"
#include "platform/db/Db.h"
#include "platform/paths/Paths.h"
#include "shell/ui/FormUpdate.h"
#include "shell/FreeTablePassword.h"
#include "shell/SchemaUpgrade.h"

#include <QDir>
#include <atomic>

namespace testing_support {

QString kindName(db::Kind kind) { return kind == db::Kind::Dictionary ? QStringLiteral("Dictionary") : QStringLiteral("FreeTables"); }

std::string kindParamName(const ::testing::TestParamInfo<db::Kind>& info) { return testing_support::kindName(info.param).toStdString(); }

DemoCompany::DemoCompany(db::Kind kind, payroll::DemoOptions options) : kind_(kind)
{
    QDir(folder()).mkpath(QStringLiteral("program"));
    QDir(folder()).mkpath(QStringLiteral("userdata"));
    options.freeTables = kind == db::Kind::FreeTables;
    server_ = options.server;
    // The builder writes the private settings into the program folder.
    const QString previous = paths::programFolder();
    paths::setProgramFolder(programFolder());
    ok_ = payroll::buildDemo(dataFolder(), options, &summary_, &error_);
    paths::setProgramFolder(previous);
}

QString DemoCompany::code() const { return freeTables() ? QStringLiteral("DEMOFT") : QStringLiteral("DEMO"); }

QString DemoCompany::connectPath(const QString& code) const
{
    return payroll::DemoCompanyWriter::connectPath(server_.isEmpty() ? dataFolder() : server_,
                                                   code.isEmpty() ? this->code() : code, kind_);
}

std::unique_ptr<db::Connection> DemoCompany::connect(const QString& code, const QString& user) const
{
    static std::atomic<int> serial{0};
    auto conn = std::make_unique<db::Connection>(QStringLiteral("demo-test-%1").arg(++serial));
    conn->setKind(kind_);
    conn->setConnectPath(connectPath(code));
    conn->setUserName(user);
    const payroll::DemoPasswords& p = payroll::demoPasswords();
    if (conn->userName() == QLatin1String(db::AdminUser))
        conn->setPassword(code == QLatin1String("MULTI") ? p.admin2019 : p.admin);
    else
        conn->setPassword(p.payrollUser);
    conn->connect();
    return conn;
}

std::unique_ptr<db::Connection> DemoCompany::connectAsAdmin(const QString& code) const
{
    return connect(code, QString::fromLatin1(db::AdminUser));
}

DemoScope::DemoScope(const DemoCompany& demo)
    : previousXdg_(qgetenv("XDG_DATA_HOME")), hadXdg_(qEnvironmentVariableIsSet("XDG_DATA_HOME")),
      previousStepDelay_(TFormUpdate::StepDelayMs)
{
    qputenv("XDG_DATA_HOME", demo.userDataFolder().toUtf8());
    paths::setProgramFolder(demo.programFolder());
    db::setPasswordProviders({[] { return payroll::demoPasswords().admin; },
                              [] { return payroll::demoPasswords().securityTable; }});
    shell::InstallFreeTablePasswordRule();
    TFormUpdate::StepDelayMs = 0;
    shell::UpgradeStepHistory().clear();
}

DemoScope::~DemoScope()
{
    TFormUpdate::StepDelayMs = previousStepDelay_;
    db::setTablePasswordRule({});
    db::setPasswordProviders({});
    paths::setProgramFolder({});
    if (hadXdg_)
        qputenv("XDG_DATA_HOME", previousXdg_);
    else
        qunsetenv("XDG_DATA_HOME");
}

} // namespace testing_support

// No source of a logic library reaches a header of Qt Widgets or Qt PrintSupport: not by its module
// folder (<QtWidgets/QMessageBox>, which the Qt include root on every Qt target's path finds without
// the link), not by its class name, and not through a header of src/ that it includes. The build
// writes the logic libraries' sources to a list when it configures (cmake/LayerCheck.cmake); the
// headers of the two modules are the files of their include folders.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

namespace {

QSet<QString> moduleHeaders()
{
    QSet<QString> names;
    for (const char* folder : {KOVRA_QT_WIDGETS_HEADERS, KOVRA_QT_PRINTSUPPORT_HEADERS})
        for (const QString& name : QDir(QString::fromUtf8(folder)).entryList(QDir::Files))
            names.insert(name);
    return names;
}

bool isModuleHeader(const QString& include, const QSet<QString>& headers)
{
    return include.startsWith(QLatin1String("QtWidgets/")) || include.startsWith(QLatin1String("QtPrintSupport/"))
           || headers.contains(include);
}

// "file: #include <name>" for every include of a module header in `sources` or in the headers of
// `srcRoot` they include, directly or further on.
QStringList moduleIncludes(const QStringList& sources, const QString& srcRoot, const QSet<QString>& headers)
{
    static const QRegularExpression includeLine(QStringLiteral(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])"),
                                                QRegularExpression::MultilineOption);
    QStringList found;
    QStringList queue = sources;
    QSet<QString> seen(sources.begin(), sources.end());
    while (!queue.isEmpty()) {
        const QString path = queue.takeFirst();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            found << path + QStringLiteral(": cannot be read");
            continue;
        }
        const QString text = QString::fromUtf8(file.readAll());
        for (auto it = includeLine.globalMatch(text); it.hasNext();) {
            const auto match = it.next();
            const QString name = match.captured(2);
            if (isModuleHeader(name, headers)) {
                found << path + QStringLiteral(": #include ") + match.captured(0).trimmed().section(QLatin1String("include"), 1).trimmed();
                continue;
            }
            if (match.captured(1) != QLatin1String("\""))
                continue;
            for (const QString& base : {QFileInfo(path).absolutePath(), srcRoot}) {
                const QString candidate = QDir::cleanPath(base + QLatin1Char('/') + name);
                if (QFileInfo::exists(candidate)) {
                    if (!seen.contains(candidate) && candidate.startsWith(srcRoot + QLatin1Char('/'))) {
                        seen.insert(candidate);
                        queue << candidate;
                    }
                    break;
                }
            }
        }
    }
    return found;
}

TEST(LogicHeaders, NoLogicSourceReachesAWidgetsOrPrintSupportHeader)
{
    const QSet<QString> headers = moduleHeaders();
    ASSERT_TRUE(headers.contains(QStringLiteral("QMessageBox")) && headers.contains(QStringLiteral("QPrinter")));
    QFile list(QStringLiteral(KOVRA_LOGIC_SOURCES));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly)) << list.fileName().toStdString();
    const QStringList sources = QString::fromUtf8(list.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QString srcRoot = QDir::cleanPath(QStringLiteral(KOVRA_SOURCE_ROOT "/src"));
    // The list is the build's: the database layer and the shell's services are logic, the windows' are not.
    EXPECT_TRUE(sources.contains(srcRoot + QStringLiteral("/platform/db/Connection.cpp")));
    EXPECT_TRUE(sources.contains(srcRoot + QStringLiteral("/shell/SchemaUpgrade.cpp")));
    EXPECT_FALSE(sources.contains(srcRoot + QStringLiteral("/platform/ui/ExecDialog.cpp")));
    EXPECT_FALSE(sources.contains(srcRoot + QStringLiteral("/shell/ui/FormUpdate.cpp")));

    const QStringList found = moduleIncludes(sources, srcRoot, headers);
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

// The check itself, on scratch sources: each of these reaches a module header, the last one does not.
TEST(LogicHeaders, TheCheckFindsEachWayToAModuleHeader)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString src = dir.path() + QStringLiteral("/src");
    const auto write = [&](const QString& name, const QByteArray& text) {
        QDir().mkpath(QFileInfo(src + QLatin1Char('/') + name).absolutePath());
        QFile file(src + QLatin1Char('/') + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(text) == text.size());
        return file.fileName();
    };
    write(QStringLiteral("ui/Window.h"), "#pragma once\n#include <QDialog>\n");
    write(QStringLiteral("logic/Near.h"), "#pragma once\n#include \"../ui/Window.h\"\n");
    struct Case {
        const char* name;
        QByteArray text;
        const char* expected;  // the include reported, empty when none
    };
    const Case cases[] = {
        {"ByFolder.cpp", "#include <QtWidgets/QMessageBox>\nvoid f() { QMessageBox::information(nullptr, {}, {}); }\n", "<QtWidgets/QMessageBox>"},
        {"PrintFolder.cpp", "#  include \"QtPrintSupport/QPrinter\"\n", "\"QtPrintSupport/QPrinter\""},
        {"ByClass.cpp", "#include <QPrintDialog>\n", "<QPrintDialog>"},
        {"ThroughSrc.cpp", "#include \"ui/Window.h\"\n", "<QDialog>"},
        {"ThroughNeighbour.cpp", "#include \"Near.h\"\n", "<QDialog>"},
        {"Clean.cpp", "#include <QString>\n#include <QtCore/QDate>\n// #include <QWidget> in a comment is no include\n", ""},
    };
    const QSet<QString> headers = moduleHeaders();
    for (const Case& c : cases) {
        const QString file = write(QStringLiteral("logic/") + QLatin1String(c.name), c.text);
        const QStringList found = moduleIncludes({file}, src, headers);
        if (QByteArray(c.expected).isEmpty()) {
            EXPECT_TRUE(found.isEmpty()) << c.name << ": " << found.join(QLatin1Char('\n')).toStdString();
        } else {
            ASSERT_EQ(found.size(), 1) << c.name << ": " << found.join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(found.front().endsWith(QLatin1String(c.expected))) << c.name << ": " << found.front().toStdString();
        }
    }
}

} // namespace

// Writes the Excel 2007 import templates described by ImportTemplates.txt into a folder; the build
// runs it so that the templates lie beside the program.
#include "platform/xls/WorkbookWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <cstdio>

namespace {

// header stays 0 until a "header: " line is read, a value that readTemplates() refuses at the end.
struct Template {
    QString name;
    QString title;
    int header = 0;
    QStringList columns;
};

// Line-based format: "= Staff" opens a template, "title: " and "header: " set its fields, and
// whatever else is neither empty nor a "#" line becomes one column. A column title therefore
// cannot begin with any of those prefixes. After a false return the list may already hold
// templates read before the error.
bool readTemplates(const QString& path, QList<Template>* templates, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    QTextStream in(&file);
    int lineNo = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        ++lineNo;
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QStringLiteral("= "))) {
            templates->append({line.mid(2), {}, 0, {}});
            continue;
        }
        if (templates->isEmpty()) {
            *error = QStringLiteral("%1:%2: a line before the first template").arg(path).arg(lineNo);
            return false;
        }
        // Fetched anew for each line, because an append to the list may move its elements.
        Template& t = templates->last();
        if (line.startsWith(QStringLiteral("title: ")))
            t.title = line.mid(7);
        else if (line.startsWith(QStringLiteral("header: ")))
            t.header = line.mid(8).toInt();
        else
            t.columns << line;
    }
    for (const Template& t : *templates) {
        // toInt() gives 0 for text that is no number, so this one test catches a missing, a
        // malformed and a too small header row. With "header: 2" the title has row 1 to itself.
        if (t.header < 2 || t.columns.isEmpty()) {
            *error = QStringLiteral("%1: the template %2 needs a header row below its title and columns").arg(path, t.name);
            return false;
        }
    }
    return true;
}

} // namespace

// Returns 2 for a wrong call and 1 for a description or workbook that failed. The whole
// description is checked before the first workbook is begun, but a failing workbook ends the run
// with the earlier ones left in the folder.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The count includes the program's own name, so 3 means two arguments.
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: kovra-make-templates <ImportTemplates.txt> <output folder>\n");
        return 2;
    }
    QList<Template> templates;
    QString error;
    if (!readTemplates(args[1], &templates, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    for (const Template& t : templates) {
        xls::WorkbookWriter writer(QDir(args[2]).filePath(t.name + QStringLiteral(".xlsx")));
        writer.setSheetName(QStringLiteral("Sheet1"));
        writer.setTitleLines({t.title});
        writer.setHeaderRow(t.header);
        QList<xls::WorkbookWriter::Column> columns;
        for (const QString& title : t.columns)
            columns.append({title});
        writer.setColumns(columns);
        if (!writer.close()) {
            std::fprintf(stderr, "%s\n", qPrintable(writer.errorString()));
            return 1;
        }
    }
    return 0;
}

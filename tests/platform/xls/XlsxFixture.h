#pragma once
// Excel 2007 workbooks written part by part, so each test states the XML it reads.
#include <QByteArray>
#include <QList>
#include <QString>

namespace xlsx_fixture {

struct Part {
    QString name;
    QByteArray data;
};

// The parts of a workbook whose first sheet, "Benefits", lies in xl/worksheets/data.xml, before a
// second sheet in xl/worksheets/sheet1.xml; with two shared strings and styles 1-4 (built-in date
// 14, custom date "dd/mm/yyyy;@", custom "\"day\" 0", custom "[Red]0.00").
QList<Part> workbookParts(const QByteArray& sheetData, bool date1904 = false);

QByteArray sheetXml(const QByteArray& sheetData);
void replacePart(QList<Part>* parts, const QString& name, const QByteArray& data);
void removePart(QList<Part>* parts, const QString& name);

bool writeZip(const QString& path, const QList<Part>& parts);
// One part of a zip; empty when the file or the part is missing.
QByteArray readZipEntry(const QString& path, const QString& name);
QByteArray readFile(const QString& path);
bool writeFile(const QString& path, const QByteArray& data);

} // namespace xlsx_fixture

#pragma once
// The import templates that lie beside the program, and the copy that the download dialog makes.
#include "common/RunResult.h"

#include <QString>
#include <QStringList>

namespace maintenance {

// The items of the import screens' file-type choice, the first preset.
QStringList TemplateFileTypes();

// The template's file name for the file-type text: ".csv" for "CSV", ".xls" for "Excel (*.xls)",
// ".xlsx" otherwise.
QString TemplateFileName(const QString& baseName, const QString& fileType);
// The template's path in the program folder.
QString TemplatePath(const QString& fileName);

struct [[nodiscard]] TemplateCopyResult : RunResult {
    QString CopyPath;  // the copy, mapped onto this system
};

// Copies the template into the folder typed by the user (a Windows path such as "C:\REPORTS" is
// mapped), creating the folder with its missing parents and overwriting an earlier copy. An empty
// folder text, a folder that cannot be created and a failed copy come back as errors with their
// message; nothing is written for the first two.
TemplateCopyResult CopyTemplate(const QString& templatePath, const QString& folderText, const QString& templateFileName);

} // namespace maintenance

/*
 * Names an import template, finds it in the program folder and copies it to a folder the user
 * typed. TemplateFileName gives the name for a file type, TemplatePath its place, and CopyTemplate
 * makes the copy and returns its path or the error.
 */
#include "maintenance/TemplateDownload.h"

#include "common/TextFunctions.h"
#include "platform/paths/Paths.h"

#include <QDir>
#include <QFileInfo>

namespace maintenance {

QStringList TemplateFileTypes()
{
    return {QStringLiteral("Excel (*.xls)"), QStringLiteral("Excel (*.xlsx)")};
}

QString TemplateFileName(const QString& baseName, const QString& fileType)
{
    const QString type = fileType.trimmed();
    if (type == QLatin1String("CSV"))
        return baseName + QStringLiteral(".csv");
    if (type == QLatin1String("Excel (*.xls)"))
        return baseName + QStringLiteral(".xls");
    // Any other text, an empty one included, falls through to xlsx.
    return baseName + QStringLiteral(".xlsx");
}

QString TemplatePath(const QString& fileName)
{
    return paths::join(paths::programFolder(), fileName);
}

TemplateCopyResult CopyTemplate(const QString& templatePath, const QString& folderText, const QString& templateFileName)
{
    TemplateCopyResult result;
    QString folder = folderText;
    if (folder.trimmed().isEmpty()) {
        result.Status = RunStatus::Error;
        result.Message = QStringLiteral("Please select the folder to download to.");
        return result;
    }
    // The separator is added before mapWindowsPath sees the text, so the folder is mapped together
    // with the file name.
    if (!folder.endsWith(QLatin1Char('\\')) && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('\\');
    const QString target = paths::mapWindowsPath(folder + templateFileName);
    const QString targetFolder = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(targetFolder)) {
        result.Status = RunStatus::Error;
        result.Message = QStringLiteral("Cannot create the folder %1.").arg(QDir::toNativeSeparators(targetFolder));
        return result;
    }
    QString error;
    if (!CopyFileByStream(templatePath, target, &error)) {
        result.Status = RunStatus::Error;
        // A failed copy without an error text means that the template was empty.
        result.Message = error.isEmpty() ? QStringLiteral("The template %1 is empty.").arg(templatePath) : error;
        return result;
    }
    result.CopyPath = target;
    return result;
}

} // namespace maintenance

#pragma once
// The income-tax run's five files in a folder of the test's own.
#include "submission/IncomeTaxRun.h"

#include <QDate>
#include <QTemporaryDir>

namespace servertest {

inline IncomeTaxRunOptions runFilesIn(const QTemporaryDir& dir)
{
    IncomeTaxRunOptions options;
    options.Ir8aFile = dir.filePath(QStringLiteral("IR8A.TXT"));
    options.Ir8sFile = dir.filePath(QStringLiteral("IR8S.TXT"));
    options.App8aFile = dir.filePath(QStringLiteral("APP8A.TXT"));
    options.App8bFile = dir.filePath(QStringLiteral("APP8B.txt"));
    options.SupplementFile = dir.filePath(QStringLiteral("SUPP.TXT"));
    options.RunDate = QDate(2023, 1, 3);
    return options;
}

} // namespace servertest

/*
 * Defines the picker's shared values, empty or zero at program start.
 */
#include "PickerGlobals.h"

QString DataFolder;
QString DictionaryMode;
qint32 TotalStaff = 0;
QString PickedCompanyCode;
QString CompanyDbPath;

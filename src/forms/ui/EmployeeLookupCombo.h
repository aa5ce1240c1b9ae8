#pragma once
#include <QStringList>

class QComboBox;

// The print dialogs' employee drop-down: an editable combo, so a look-up value may be put back that
// the list no longer holds, whose list shows number and name in two columns; the value is the number.
// `headings` titles the two columns; without them the list shows no header.
QComboBox* NewEmployeeLookupCombo(const QString& objectName, const QStringList& headings = {});

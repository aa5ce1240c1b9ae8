#pragma once
// An Appendix 8B chunk file: the share-plan acquisitions of five groups, a 9300-character detail
// record per employee of the run who acquired shares in them, and a trailer with 26 totals.
#include "IncomeTaxRun.h"

#include <QString>

// Writes the chunk for the groups firstGroup to lastGroup into fileName. Count is the number of
// employees written: 0 when the groups hold no acquisition (no file is made, an existing file is left
// alone) or when none of them belongs to the run's employees (the file is deleted). kind is the IR8AR
// kind of the API marks. Cancelled or an error leaves no file of the name.
IncomeTaxFileResult WriteIncomeTaxApp8bFile(const IncomeTaxWriter& writer, const QString& fileName, int firstGroup,
                                            int lastGroup, const QString& kind);

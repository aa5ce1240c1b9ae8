#pragma once
// The IR8A supplementary file: the IR8AR rows of type "L" in the IR8A layout, under the previous
// income year.
#include "IncomeTaxRun.h"

// Writes the file named in the options' SupplementFile; no file is left when nobody was written.
IncomeTaxFileResult WriteIncomeTaxSupplementFile(const IncomeTaxWriter& writer);

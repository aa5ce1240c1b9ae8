#pragma once
// The IR8S gateway message: for each employee of the run who needs a Form IR8S, the permanent
// residence and posting answers, twelve months of CPF wages and contributions with their totals, two
// further amounts and three refund blocks. No trailer; no file is left when nobody qualifies.
#include "GatewayRun.h"

namespace gateway {

// Writes the options' Ir8sFile. Qualifying is QualifiesForIr8s, the question the IR8A file's AWW
// indicator asks, so the two files agree.
IncomeTaxFileResult WriteIr8sFile(const GatewayWriter& writer);

} // namespace gateway

#pragma once
// The values the benefits editor derives on an Appendix 8A record, through the engine's own
// functions so that the editor and a generation count the same.
#include <QVariantMap>

namespace maintenance {

// "Calculate" and "&Save" on one address's record (columns by their IRDX8A names): RESIDENCE_VALUE,
// and FURNITURE_VALUE when the employer's annual value is shared out; a furniture-rent record keeps
// its stored furniture value. Nothing changes while the address's "Overwrite?" is ticked.
void RecomputeResidence(QVariantMap& record, bool overwrite, int daysInYear);

} // namespace maintenance

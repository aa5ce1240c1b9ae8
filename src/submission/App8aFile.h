#pragma once
// The Appendix 8A file: a header and one 700-character detail record per Appendix 8A row of the
// run's employees that have benefits in kind; no trailer.
#include "IncomeTaxRun.h"

#include <QString>

struct SubmissionEmployee;

// Writes the file named in the options' App8aFile for the run's IR8AR kind. Kind "L" only deletes
// the name; an empty name writes nothing. Without any IR8AR row of the user with benefits in kind
// there is no file and the result has no count label; a file without a detail record is deleted.
// Cancelled or an error leaves no file of the name.
IncomeTaxFileResult WriteIncomeTaxApp8aFile(const IncomeTaxWriter& writer, const QString& kind);

// The fields both Appendix 8 files share. The identity type and number (13 characters), without the
// IR8A file's checks.
QString App8IdentityField(const SubmissionEmployee& employee, IncomeTaxErrorLog& log);
// The header's fields from the registration number to the run date (221 characters); the missing
// authorised person is logged.
QString App8EmployerFields(const IncomeTaxWriter& writer);

#pragma once
// The IR8A file: a header, one 1200-character detail record per employee of the run that has an
// IR8AR row of the run's kind, and a trailer with the count and the whole-dollar totals.
#include "IncomeTaxRun.h"

#include <QString>

struct SubmissionEmployee;

// Writes the file named in the options. A missing IR8AR row skips the employee with a message-list
// line; record problems are error-log rows and never stop the writer. Cancelled (Yes to the cancel
// question) or an error leaves no file of the name and writes no trailer.
IncomeTaxFileResult WriteIr8aFile(const IncomeTaxWriter& writer);

// The variants of the IR8A record layout. The supplementary profile writes the IR8AR rows of type
// "L" under the previous year, with fewer checks, zeros in place of several amounts and only six
// totals summed in the trailer; its file is removed when nobody was written.
struct Ir8aProfile {
    bool Supplement = false;
};

IncomeTaxFileResult WriteIr8aProfileFile(const IncomeTaxWriter& writer, const Ir8aProfile& profile);

// The header's authorised person (the blank row logged) and telephone, shared by the files whose
// headers take them as the IR8A header does.
QString AuthorisedPersonField(const IncomeTaxWriter& writer);
QString HeaderTelephone(const IncomeTaxWriter& writer);
// The IR8A and IR8S headers' fields from the registration number to the run date (221 characters),
// around the registration number, authorised person and employer name the caller has read.
QString EmployerHeaderFields(const IncomeTaxWriter& writer, const QString& registration, const QString& authorised,
                             const QString& employer);

// The 8 characters of the date of commencement of the employee.
QString GetCommencementDate(const IncomeTaxWriter& writer, const SubmissionEmployee& employee);

/*
 * Runs the shared IR8A writer with its supplementary profile switched on.
 */
#include "Ir8aSupplementFile.h"

#include "Ir8aFile.h"

IncomeTaxFileResult WriteIncomeTaxSupplementFile(const IncomeTaxWriter& writer)
{
    return WriteIr8aProfileFile(writer, Ir8aProfile{.Supplement = true});
}

#pragma once
// The dialog's text path: the raw IR8A job for the dot-matrix printer, then its lines in the viewer.
#include "forms/FormDos.h"

// Shows the creation's messages and a failure (the viewer still opens empty when no printer opens;
// an employee query error ends the path); the result's message is left empty once shown.
DosRunResult PrintIr8aAsText(db::Connection& connection, const shell::WorkingContext& context,
                             const FormRunOptions& options, RunFeedback& feedback);

#pragma once
// The Exchange road of the e-mail window: each selected employee's mail handed to the mail library
// (RWEmail) as nine arguments, with the body, password file and PDFs written to a private folder
// of the run for the length of each call. An employee is marked only when the library took the
// message.
#include "distribution/MailRun.h"

namespace distribution {

struct ExchangeRunOptions : MailRunChoices {
    quintptr Window = 0;  // the main window's handle, argument 1
};

struct [[nodiscard]] ExchangeRunResult {
    bool ProfileChecked = false;
    QStringList SentList;    // sorted
    bool Completed = false;  // the loop ran to its end: "IRAS Sending completed." was told
};

ExchangeRunResult SendByExchange(db::Connection& conn, const shell::WorkingContext& context,
                                 const std::vector<EmailGridRow>& rows, const ExchangeRunOptions& options,
                                 RunFeedback& feedback);

} // namespace distribution

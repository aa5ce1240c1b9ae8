#pragma once
// What an interactive caller does when it frees a generation that logged negative pay items: the
// "Negative amount Checking Report " is previewed over the user's rows, or the reason it cannot be.
namespace db {
class Connection;
}
namespace shell {
class WorkingContext;
}

void OfferNegativeAmountReport(db::Connection& conn, const shell::WorkingContext& context, bool negativeItemsLogged);

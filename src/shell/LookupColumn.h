#pragma once
// A column of a look-up list: the query's field, its width in characters and its title.
#include <QString>

namespace shell {

struct LookupColumn {
    QString field;
    int width = 10;
    QString title;
};

} // namespace shell

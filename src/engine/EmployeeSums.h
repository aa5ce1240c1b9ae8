#pragma once
// Sums of a pay table gathered per employee in one pass over its rows, in whatever order the table
// gives them: a read that groups in SQL looks up and sorts every row, which costs several times the
// pass itself on a year of pay rows.
#include "platform/db/Query.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <algorithm>
#include <vector>

template <typename Sums>
class EmployeeSums {
public:
    // The sums of the row's employee (the text of `column` as stored), started when it is new.
    Sums& Of(const db::Row& row, int column)
    {
        // The rows of one employee mostly come together: the last one is found without a new text.
        const QByteArrayView utf8 = row.toUtf8(column);
        if (last_ >= 0 && utf8 == QByteArrayView(lastUtf8_))
            return entries_[static_cast<std::size_t>(last_)].second;
        lastUtf8_ = utf8.toByteArray();
        const QString employee = QString::fromUtf8(lastUtf8_);
        const auto found = index_.constFind(employee);
        if (found != index_.cend()) {
            last_ = *found;
        } else {
            last_ = static_cast<qsizetype>(entries_.size());
            index_.insert(employee, last_);
            entries_.emplace_back(employee, Sums());
        }
        return entries_[static_cast<std::size_t>(last_)].second;
    }

    // The employees in the order of their stored texts, each with its sums.
    std::vector<std::pair<QString, Sums>> TakeInEmployeeOrder()
    {
        std::sort(entries_.begin(), entries_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        index_.clear();
        last_ = -1;
        return std::move(entries_);
    }

private:
    std::vector<std::pair<QString, Sums>> entries_;
    QHash<QString, qsizetype> index_;
    QByteArray lastUtf8_;
    qsizetype last_ = -1;
};

// The entry of `items` whose key `same` finds, appended as `fresh` when there is none: an
// employee has few codes (or periods) in a year, so a look along them beats a map.
template <typename Item, typename Same>
Item& FindOrAppend(std::vector<Item>& items, Same same, Item fresh)
{
    const auto found = std::find_if(items.begin(), items.end(), same);
    if (found != items.end())
        return *found;
    items.push_back(std::move(fresh));
    return items.back();
}

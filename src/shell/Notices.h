#pragma once
// What a service call has to tell the user (an error or a message box), in the order it arose. The
// service never shows it: the caller's window does, through ShowNotices of the shell's windows.
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace shell {

struct Notice {
    enum class Kind { Error, Message };
    Kind kind;
    QString text;
    bool operator==(const Notice&) const = default;
};

class Notices {
public:
    void Error(const QString& text) { items_.push_back({Notice::Kind::Error, text}); }
    void Message(const QString& text) { items_.push_back({Notice::Kind::Message, text}); }
    void Append(Notices&& more)
    {
        items_.insert(items_.end(), more.items_.begin(), more.items_.end());
        more.items_.clear();
    }
    // Hands the pending notices over and starts empty again.
    Notices Take() { return std::exchange(*this, Notices{}); }

    bool empty() const { return items_.empty(); }
    const std::vector<Notice>& items() const { return items_; }
    QStringList Texts() const
    {
        QStringList texts;
        for (const Notice& n : items_)
            texts << n.text;
        return texts;
    }

private:
    std::vector<Notice> items_;
};

} // namespace shell

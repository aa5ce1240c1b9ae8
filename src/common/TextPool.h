#pragma once
// Texts that recur across many rows read at once (codes, flags): each distinct text is kept once and
// the rows share it, where each row would otherwise hold a copy of its own.
#include <QSet>
#include <QString>

class TextPool {
public:
    // The pool's text equal to `text` (added when new); a null or empty text as it is, so that the
    // two stay apart.
    QString Share(const QString& text)
    {
        return text.isEmpty() ? text : *texts_.insert(text);
    }

private:
    QSet<QString> texts_;
};

#pragma once
// The replace-all walk shared by the buffer primitive and the text function, so both behave alike.
#include <cstddef>

namespace kovra::detail {

// Walks s from the left; where `from` occurs, `to` is written and the walk continues after the
// occurrence (what was written is not searched again); otherwise one character is copied. The result
// is cut to the length s had, so the walk stops as soon as that much is written.
template <class S>
S replaceAllCut(const S& s, const S& from, const S& to)
{
    const std::size_t length = static_cast<std::size_t>(s.size());
    if (length <= 1 || from.size() == 0)
        return s;
    const std::size_t fromLength = static_cast<std::size_t>(from.size());
    S out;
    std::size_t i = 0;
    while (i < length && static_cast<std::size_t>(out.size()) < length) {
        bool match = i + fromLength <= length;
        for (std::size_t k = 0; match && k < fromLength; ++k)
            match = s[i + k] == from[k];
        if (match) {
            out += to;
            i += fromLength;
        } else {
            out += s[i];
            ++i;
        }
    }
    if (static_cast<std::size_t>(out.size()) > length)
        out.resize(length);
    return out;
}

}  // namespace kovra::detail

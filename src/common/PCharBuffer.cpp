/*
 * Edits short texts under a fixed capacity. Each function that changes a buffer builds the new
 * text and hands it to assign, the one place that cuts at a zero character and at the capacity, so
 * the limit holds whatever the edit produced.
 */
#include "PCharBuffer.h"

#include "TextReplace.h"

#include <algorithm>

// At least 1, since capacity - 1 is computed on an unsigned type and would wrap to a huge number
// for 0.
PCharBuffer::PCharBuffer(std::size_t capacity) : capacity_(std::max<std::size_t>(capacity, 1)) {}

PCharBuffer::PCharBuffer(std::string_view text, std::size_t capacity) : PCharBuffer(capacity) { assign(text); }

void PCharBuffer::assign(std::string_view text)
{
    text = text.substr(0, text.find('\0'));
    // The view may point into text_ itself, as trimming and truncating pass such views, so text_
    // must not be cleared before this copy.
    text_.assign(text.substr(0, capacity_ - 1));
}

std::size_t PCharSkipBlanks(const PCharBuffer& buffer)
{
    const auto pos = buffer.text().find_first_not_of(' ');
    return pos == std::string_view::npos ? buffer.length() : pos;
}

void PCharTrimRight(PCharBuffer& buffer)
{
    const auto text = buffer.text();
    const auto last = text.find_last_not_of(' ');
    buffer.assign(last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1));
}

void PCharTruncate(PCharBuffer& buffer, std::size_t length)
{
    if (buffer.length() > length)
        buffer.assign(buffer.text().substr(0, length));
}

std::size_t PCharRightPart(const PCharBuffer& buffer, std::size_t n)
{
    return n >= buffer.length() ? 0 : buffer.length() - n;
}

void PCharSubStr(PCharBuffer& buffer, std::size_t start, std::size_t count)
{
    if (start == 0)
        start = 1;
    if (start > buffer.length()) {
        buffer.assign({});
        return;
    }
    // Start 2 and count 3 turn "abcdef" into "bcd". The check above keeps start - 1 inside the
    // text, where substr does not throw; a count past the end is shortened.
    buffer.assign(buffer.text().substr(start - 1, count));
}

void PCharPadLeft(PCharBuffer& buffer, std::size_t width, char fill)
{
    // Limited before padding, because assign cuts at the right: "ab" padded to 10 in a capacity of
    // 6 gets three fills and keeps "ab", where eight fills would push it out.
    width = std::min(width, buffer.capacity() - 1);
    if (buffer.length() >= width)
        return;
    std::string padded(width - buffer.length(), fill);
    padded += buffer.text();
    buffer.assign(padded);
}

void PCharPadRight(PCharBuffer& buffer, std::size_t width, char fill)
{
    width = std::min(width, buffer.capacity() - 1);
    if (buffer.length() >= width)
        return;
    std::string padded(buffer.text());
    padded.append(width - buffer.length(), fill);
    buffer.assign(padded);
}

void PCharFill(PCharBuffer& buffer, std::size_t count, char c)
{
    // Bounding the count first avoids building a huge string only to cut it.
    buffer.assign(std::string(std::min(count, buffer.capacity() - 1), c));
}

void PCharReplaceAll(PCharBuffer& buffer, std::string_view from, std::string_view to)
{
    buffer.assign(kovra::detail::replaceAllCut(buffer.str(), std::string(from), std::string(to)));
}

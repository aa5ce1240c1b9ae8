#pragma once
// A fixed-capacity character buffer with C-string rules, for the record builders: the text ends at
// its first character code 0 and never takes more than capacity - 1 characters (one place stays
// for the terminator). Nothing here reads or writes past the capacity.
#include <cstddef>
#include <string>
#include <string_view>

class PCharBuffer {
public:
    // `capacity` counts the terminator; a capacity of 0 is taken as 1 (room for the empty text).
    explicit PCharBuffer(std::size_t capacity);
    PCharBuffer(std::string_view text, std::size_t capacity);

    std::size_t capacity() const { return capacity_; }
    std::size_t length() const { return text_.size(); }
    std::string_view text() const { return text_; }
    const char* c_str() const { return text_.c_str(); }
    std::string str() const { return text_; }

    // Replaces the text; it is cut at its first character code 0 and at capacity - 1 characters.
    void assign(std::string_view text);

private:
    std::string text_;
    std::size_t capacity_;
};

// The primitives change the buffer in place. Their lengths, starts and counts are plain sizes
// bounded by the buffer; the 8-bit rule of the text functions is applied by those functions.

// Position (0-based) of the first character that is not a blank; the length when all are blanks.
std::size_t PCharSkipBlanks(const PCharBuffer& buffer);
void PCharTrimRight(PCharBuffer& buffer);
void PCharTruncate(PCharBuffer& buffer, std::size_t length);
// Position (0-based) where the last n characters start; 0 when n is not less than the length.
std::size_t PCharRightPart(const PCharBuffer& buffer, std::size_t n);
// Keeps the text from 1-based position start (0 counts as 1), at most count characters; empty
// when start lies beyond the length.
void PCharSubStr(PCharBuffer& buffer, std::size_t start, std::size_t count);
// Fills in front of / behind the text up to width, never beyond capacity - 1; a text at least width
// long is unchanged. A fill character of code 0 ends the text where it is written.
void PCharPadLeft(PCharBuffer& buffer, std::size_t width, char fill);
void PCharPadRight(PCharBuffer& buffer, std::size_t width, char fill);
// The buffer holds count copies of the character, bounded by its capacity.
void PCharFill(PCharBuffer& buffer, std::size_t count, char c);
// Every occurrence of `from` replaced by `to`, the result cut to the text's former length; texts
// of 0 or 1 characters and an empty `from` leave it unchanged.
void PCharReplaceAll(PCharBuffer& buffer, std::string_view from, std::string_view to);

#pragma once

// Turning bytes from files and file names into text that is safe to print or to put in JSON.

#include <cstdint>
#include <string>
#include <string_view>

namespace tarvolin::cli {

// The text with every byte that does not belong to a well-formed UTF-8 sequence replaced by
// U+FFFD. File names on Linux are bytes, not necessarily UTF-8.
std::string validUtf8(std::string_view bytes);

// A JSON string literal (quotes included) for the bytes, read as UTF-8 as validUtf8 does.
std::string jsonQuoted(std::string_view bytes);

// validUtf8, with control characters shown as '?', so that a tag cannot move the cursor or
// change the colours of the terminal it is printed on.
std::string printable(std::string_view bytes);

// A file name as it is when it is well-formed UTF-8 without control characters; else quoted as
// a shell's $'...' ($'caf\xe9\n.mp3'), which gives a script the exact bytes back. Printable
// characters stay as they are inside the quotes.
std::string quotedPath(std::string_view bytes);

// Whether the bytes are well-formed UTF-8 (which JSON strings can hold as they are).
bool isValidUtf8(std::string_view bytes);

// The bytes in lowercase hexadecimal, two digits each.
std::string hexBytes(std::string_view bytes);

// Collects the members of one JSON object, in the order added, and prints it on one line.
class JsonObject {
public:
    void addString(std::string_view name, std::string_view value);
    void addNumber(std::string_view name, std::int64_t value);
    void addBool(std::string_view name, bool value);
    void addNull(std::string_view name);
    // A number with a fraction, written with `decimals` digits after the point.
    void addReal(std::string_view name, double value, int decimals);
    // A value that is JSON already: an object's text(), an array.
    void addJson(std::string_view name, std::string_view json) { addRaw(name, json); }
    std::string text() const { return "{" + members_ + "}"; }

private:
    void addRaw(std::string_view name, std::string_view json);

    std::string members_;
};

}  // namespace tarvolin::cli

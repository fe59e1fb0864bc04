/*
 * Parses JSON text with one cursor over a string_view. object() and array() read a single
 * top-level value through members() or elements(), then end() refuses anything after it but
 * blanks. Every step goes through peek() or expect(), which skip blanks first, so whitespace may
 * stand between any two tokens. A nested object or array is parsed in full to check it, then
 * returned as its raw text in JsonNested, for another call to parse. Every error throws
 * std::runtime_error with the byte offset where reading stopped.
 */
#include "cli/json_reader.h"

#include <stdexcept>

namespace tarvolin::test {

namespace {

// Holds only a view of the text, so the caller's string must outlive the Reader.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    // The top-level value must be an object; a leading '[' or a bare value fails in expect('{').
    JsonObjectValues object() {
        JsonObjectValues values = members();
        end();
        return values;
    }

    std::vector<JsonValue> array() {
        std::vector<JsonValue> values = elements();
        end();
        return values;
    }

private:
    // Runs after the top-level value, so input such as "{} {}" or "{}x" fails here, not in
    // members().
    void end() {
        skipBlanks();
        if (pos_ != text_.size()) {
            fail("text after the value");
        }
    }

    std::vector<JsonValue> elements() {
        std::vector<JsonValue> values;
        expect('[');
        // "[]" yields an empty vector without calling value(), which would refuse ']' as "not a
        // number".
        if (peek() == ']') {
            ++pos_;
            return values;
        }
        while (true) {
            values.push_back(value());
            // A comma always leads back to value(), so a trailing comma as in "[1,]" fails there.
            if (peek() == ',') {
                ++pos_;
                continue;
            }
            expect(']');
            return values;
        }
    }

    JsonObjectValues members() {
        JsonObjectValues values;
        expect('{');
        // "{}" gives an empty map; otherwise each member must be a string name, a colon and a
        // value.
        if (peek() == '}') {
            ++pos_;
        } else {
            while (true) {
                std::string name = string();
                expect(':');
                // emplace refuses a name already in the map, so a repeated member is an error
                // instead of a silent overwrite.
                if (!values.emplace(std::move(name), value()).second) {
                    fail("repeated member");
                }
                if (peek() == ',') {
                    ++pos_;
                    continue;
                }
                expect('}');
                break;
            }
        }
        return values;
    }

    // pos_ is a 0-based offset into the text, e.g. "bad JSON at 3: expected :".
    [[noreturn]] void fail(const std::string& why) const {
        throw std::runtime_error("bad JSON at " + std::to_string(pos_) + ": " + why);
    }
    void skipBlanks() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                       text_[pos_] == '\n' || text_[pos_] == '\r')) {
            ++pos_;
        }
    }
    char peek() {
        skipBlanks();
        // At the end of the text peek() returns '\0', which matches no expected character, so
        // expect() then fails.
        return pos_ < text_.size() ? text_[pos_] : '\0';
    }
    void expect(char c) {
        if (peek() != c) {
            fail(std::string("expected ") + c);
        }
        ++pos_;
    }
    // Does not skip blanks; value() calls peek() first. substr clips at the end, so a short
    // remainder just fails to match.
    bool literal(std::string_view word) {
        if (text_.substr(pos_, word.size()) == word) {
            pos_ += word.size();
            return true;
        }
        return false;
    }

    JsonValue value() {
        const char c = peek();
        if (c == '"') {
            return string();
        }
        if (c == '{' || c == '[') {
            // start marks the opening bracket, and the slice runs to just past the closing one,
            // inner blanks included.
            const std::size_t start = pos_;
            c == '{' ? (void)members() : (void)elements();
            return JsonNested{std::string(text_.substr(start, pos_ - start))};
        }
        if (literal("true")) {
            return true;
        }
        if (literal("false")) {
            return false;
        }
        if (literal("null")) {
            return nullptr;
        }
        const std::size_t start = pos_;
        // An optional fraction follows; the whole text, sign included, then goes to stod, e.g.
        // "-2.50" gives -2.5, while "7" stays an int64.
        const std::int64_t whole = integer();
        if (pos_ < text_.size() && text_[pos_] == '.') {
            const std::size_t point = pos_++;
            while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
                ++pos_;
            }
            // A bare point, as in "3.", has no digits after it and is refused.
            if (pos_ == point + 1) {
                fail("no digits after the point");
            }
            return std::stod(std::string(text_.substr(start, pos_ - start)));
        }
        return whole;
    }

    std::int64_t integer() {
        const bool negative = pos_ < text_.size() && text_[pos_] == '-';
        pos_ += negative ? 1 : 0;
        const std::size_t start = pos_;
        std::int64_t n = 0;
        while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
            n = n * 10 + (text_[pos_++] - '0');
        }
        // Refuses a missing digit ("-" alone or a non-numeric character) and a leading zero such
        // as "01"; a lone "0" passes.
        if (pos_ == start || (text_[start] == '0' && pos_ - start > 1)) {
            fail("not a number");
        }
        return negative ? -n : n;
    }

    // Reads exactly four hex digits, in either case, e.g. "00e9" gives 0xE9.
    unsigned hex4() {
        if (pos_ + 4 > text_.size()) {
            fail("short \\u escape");
        }
        unsigned v = 0;
        for (int i = 0; i < 4; ++i) {
            const char h = text_[pos_++];
            v <<= 4;
            if (h >= '0' && h <= '9') {
                v |= static_cast<unsigned>(h - '0');
            } else if (h >= 'a' && h <= 'f') {
                v |= static_cast<unsigned>(h - 'a' + 10);
            } else if (h >= 'A' && h <= 'F') {
                v |= static_cast<unsigned>(h - 'A' + 10);
            } else {
                fail("bad hex digit");
            }
        }
        return v;
    }

    // Encodes a code point as one to four UTF-8 bytes, e.g. 0xE9 becomes 0xC3 0xA9: 0xC0 | (0xE9
    // >> 6) and 0x80 | (0xE9 & 0x3F).
    static void appendUtf8(std::string& out, unsigned cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    std::string string() {
        expect('"');
        std::string out;
        while (true) {
            if (pos_ >= text_.size()) {
                fail("unterminated string");
            }
            const char c = text_[pos_++];
            if (c == '"') {
                return out;
            }
            // JSON forbids raw bytes below 0x20 inside strings; bytes of 0x80 and up are copied
            // unchanged, so UTF-8 text passes straight through.
            if (static_cast<unsigned char>(c) < 0x20) {
                fail("raw control character in a string");
            }
            if (c != '\\') {
                out += c;
                continue;
            }
            if (pos_ >= text_.size()) {
                fail("unterminated escape");
            }
            switch (const char e = text_[pos_++]) {
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '/':
                    out += '/';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    unsigned cp = hex4();
                    if (cp >= 0xD800 && cp < 0xDC00) {
                        if (!literal("\\u")) {
                            fail("lone high surrogate");
                        }
                        const unsigned low = hex4();
                        if (low < 0xDC00 || low >= 0xE000) {
                            fail("bad low surrogate");
                        }
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    } else if (cp >= 0xDC00 && cp < 0xE000) {
                        fail("lone low surrogate");
                    }
                    appendUtf8(out, cp);
                    break;
                }
                default:
                    fail(std::string("unknown escape \\") + e);
            }
        }
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace

// Each call builds its own Reader, so the cursor always starts at offset 0.
JsonObjectValues parseFlatJsonObject(std::string_view text) {
    return Reader(text).object();
}

std::vector<JsonValue> parseJsonArray(std::string_view text) {
    return Reader(text).array();
}

}  // namespace tarvolin::test

/*
 * Text helpers for output. Each one walks its input a well-formed UTF-8 sequence at a time with
 * sequenceLength. Invalid bytes become U+FFFD, control characters become '?', and paths that are
 * not plain printable text are written in shell $'...' form. jsonQuoted escapes strings for JSON,
 * and JsonObject appends its members into one string, comma-separated.
 */
#include "cli/text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace tarvolin::cli {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Length of the well-formed UTF-8 sequence at the start of s, or 0 when there is none there.
// Overlong forms, surrogates and code points past U+10FFFF are not well formed.
std::size_t sequenceLength(std::string_view s) {
    // byte(0) is read unconditionally, so callers pass only non-empty views, as their loops do.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const auto continuation = [&](std::size_t i) {
        return i < s.size() && (byte(i) & 0xC0) == 0x80;
    };
    const unsigned char b0 = byte(0);
    if (b0 < 0x80) {
        return 1;
    }
    // 0xC0 and 0xC1 are excluded because they could only start overlong two-byte forms of ASCII.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        return continuation(1) ? 2 : 0;
    }
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        if (!continuation(1) || !continuation(2)) {
            return 0;
        }
        const unsigned char b1 = byte(1);
        // E0 followed by a byte below A0 encodes a value below U+0800; ED followed by A0 or above
        // encodes U+D800..U+DFFF.
        const bool overlong = b0 == 0xE0 && b1 < 0xA0;
        const bool surrogate = b0 == 0xED && b1 >= 0xA0;
        return overlong || surrogate ? 0 : 3;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        if (!continuation(1) || !continuation(2) || !continuation(3)) {
            return 0;
        }
        const unsigned char b1 = byte(1);
        // F0 followed by a byte below 90 encodes a value below U+10000; F4 followed by 90 or above
        // exceeds U+10FFFF. Lead bytes above F4 fall through to 0.
        const bool overlong = b0 == 0xF0 && b1 < 0x90;
        const bool tooBig = b0 == 0xF4 && b1 >= 0x90;
        return overlong || tooBig ? 0 : 4;
    }
    return 0;
}

constexpr std::array<char, 16> kHex = {'0', '1', '2', '3', '4', '5', '6', '7',
                                       '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};

void appendHex(std::string& out, unsigned char u) {
    out += kHex[u >> 4];
    out += kHex[u & 0xF];
}

// C0 controls, DEL, and the C1 range, which UTF-8 writes as C2 followed by 80..9F.
bool isControl(std::string_view sequence) {
    const auto u = static_cast<unsigned char>(sequence[0]);
    const bool c1 = sequence.size() == 2 && u == 0xC2 &&
                    static_cast<unsigned char>(sequence[1]) < 0xA0;  // U+0080..U+009F
    return u < 0x20 || u == 0x7F || c1;
}

// One byte inside $'...'.
void appendShellEscaped(std::string& out, unsigned char u) {
    // Every other byte, including invalid ones and other controls, is written in hex: 0x1B becomes
    // \x1b.
    switch (u) {
        case '\\':
            out += "\\\\";
            break;
        case '\'':
            out += "\\'";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += "\\x";
            appendHex(out, u);
    }
}

}  // namespace

bool isValidUtf8(std::string_view bytes) {
    while (!bytes.empty()) {
        const std::size_t n = sequenceLength(bytes);
        if (n == 0) {
            return false;
        }
        bytes.remove_prefix(n);
    }
    return true;
}

std::string hexBytes(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        appendHex(out, static_cast<unsigned char>(c));
    }
    return out;
}

std::string quotedPath(std::string_view bytes) {
    // A path that is valid and has no controls is returned as it is; "a\nb", for example, becomes
    // $'a\nb'.
    if (isValidUtf8(bytes) && printable(bytes) == bytes) {
        return std::string(bytes);
    }
    std::string out = "$'";
    while (!bytes.empty()) {
        const std::size_t n = sequenceLength(bytes);
        // An invalid byte is taken alone, so one bad byte never swallows the valid text after it.
        const std::string_view sequence = bytes.substr(0, std::max<std::size_t>(n, 1));
        // Quotes and backslashes need escaping only inside the $'...' form.
        if (n == 0 || isControl(sequence) || sequence == "\\" || sequence == "'") {
            for (const char c : sequence) {
                appendShellEscaped(out, static_cast<unsigned char>(c));
            }
        } else {
            out += sequence;
        }
        bytes.remove_prefix(sequence.size());
    }
    return out + "'";
}

std::string validUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        const std::size_t n = sequenceLength(bytes);
        if (n == 0) {
            // Each invalid byte becomes its own replacement, so "\xFF\xFE" becomes two U+FFFD.
            out += kReplacement;
            bytes.remove_prefix(1);
        } else {
            out += bytes.substr(0, n);
            bytes.remove_prefix(n);
        }
    }
    return out;
}

std::string jsonQuoted(std::string_view bytes) {
    std::string out = "\"";
    for (const char c : validUtf8(bytes)) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (u < 0x20) {
                    out += "\\u00";
                    appendHex(out, u);
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

std::string printable(std::string_view bytes) {
    const std::string text = validUtf8(bytes);
    std::string out;
    out.reserve(text.size());
    for (std::string_view rest = text; !rest.empty();) {
        // text is already valid, so every sequence here has a length of at least 1 and the loop
        // always advances.
        const std::string_view sequence = rest.substr(0, sequenceLength(rest));
        out += isControl(sequence) ? std::string_view("?") : sequence;
        rest.remove_prefix(sequence.size());
    }
    return out;
}

void JsonObject::addRaw(std::string_view name, std::string_view json) {
    // A comma goes before every member but the first.
    if (!members_.empty()) {
        members_ += ',';
    }
    members_ += jsonQuoted(name);
    members_ += ':';
    members_ += json;
}

void JsonObject::addString(std::string_view name, std::string_view value) {
    addRaw(name, jsonQuoted(value));
}

void JsonObject::addNumber(std::string_view name, std::int64_t value) {
    addRaw(name, std::to_string(value));
}

void JsonObject::addBool(std::string_view name, bool value) {
    addRaw(name, value ? "true" : "false");
}

void JsonObject::addReal(std::string_view name, double value, int decimals) {
    std::array<char, 64> text{};
    // A value that is not finite is written as 0 with the same number of decimals; for example
    // 1.23456 with 2 decimals gives 1.23.
    std::snprintf(text.data(), text.size(), "%.*f", decimals, std::isfinite(value) ? value : 0.0);
    addRaw(name, text.data());
}

void JsonObject::addNull(std::string_view name) {
    addRaw(name, "null");
}

}  // namespace tarvolin::cli

#pragma once

// Reads the JSON objects tarvolin-cli prints, strictly enough to catch a malformed one: strings
// with every escape JSON allows, integers, numbers with a fraction (as double), true, false and
// null; an object or array inside is
// checked and kept as its text, for parseFlatJsonObject or parseJsonArray to read in turn.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tarvolin::test {

struct JsonNested {
    std::string text;  // an object or array, as it stands in the outer one

    friend bool operator==(const JsonNested&, const JsonNested&) = default;
};

using JsonValue = std::variant<std::nullptr_t, bool, std::int64_t, double, std::string, JsonNested>;
using JsonObjectValues = std::map<std::string, JsonValue>;

// Throws std::runtime_error for anything that is not exactly one flat object (surrounding
// blanks allowed).
JsonObjectValues parseFlatJsonObject(std::string_view text);

// The values of one JSON array.
std::vector<JsonValue> parseJsonArray(std::string_view text);

}  // namespace tarvolin::test

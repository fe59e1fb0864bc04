#pragma once

// Reads the flat JSON objects tarvolin-cli prints, strictly enough to catch a malformed one:
// strings with every escape JSON allows, integers, true, false and null.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace tarvolin::test {

using JsonValue = std::variant<std::nullptr_t, bool, std::int64_t, std::string>;
using JsonObjectValues = std::map<std::string, JsonValue>;

// Throws std::runtime_error for anything that is not exactly one flat object (surrounding
// blanks allowed).
JsonObjectValues parseFlatJsonObject(std::string_view text);

}  // namespace tarvolin::test

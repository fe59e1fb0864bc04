/*
 * Parses command-line arguments against a table of Option entries into a ParsedArgs, then reads
 * lengths and required values from it. parseArgs walks the arguments once: a lone "-" and
 * everything after "--" are positionals, --help or -h ends parsing at once by throwing
 * HelpRequested, and a long option may carry its value after "=". Each value is stored in order
 * under the option's canonical name, so an alias and its name are one option for the given-twice
 * rule, and value returns the last value given. Every refusal is a UsageError naming the option.
 */
#include <algorithm>
#include <charconv>
#include <limits>

#include "cli/cli.h"

namespace tarvolin::cli {

namespace {

const Option* findOption(std::span<const Option> options, std::string_view spelling) {
    const auto it = std::find_if(options.begin(), options.end(), [&](const Option& o) {
        return o.name == spelling || (!o.alias.empty() && o.alias == spelling);
    });
    return it == options.end() ? nullptr : &*it;
}

bool looksLikeOption(std::string_view arg) {
    return arg.size() > 1 && arg.front() == '-';
}

// The value after "=" or else the next argument, which i then moves past.
std::string optionValue(const Args& args, std::size_t& i, const Option& option,
                        std::optional<std::string> inlineValue) {
    // Without an "=" part, the next argument is taken whatever it looks like, so "--output
    // --length" gives the output the value "--length".
    if (!inlineValue) {
        if (i + 1 >= args.size()) {
            throw UsageError("option '" + std::string(option.name) + "' needs a value");
        }
        inlineValue = args[++i];
    }
    // An empty value, from "--title=" or an empty next argument, is refused unless mayBeEmpty is
    // set; the message names what the option takes from its valueIs.
    if (inlineValue->empty() && !option.mayBeEmpty) {
        throw UsageError("option '" + std::string(option.name) + "' needs " +
                         std::string(option.valueIs));
    }
    return std::move(*inlineValue);
}

}  // namespace

bool ParsedArgs::has(std::string_view option) const {
    return options_.find(option) != options_.end();
}

std::optional<std::string> ParsedArgs::value(std::string_view option) const {
    const auto it = options_.find(option);
    // A flag returns an empty string here, since add stores one entry per occurrence; nullopt
    // means the option was never given.
    if (it == options_.end() || it->second.empty()) {
        return std::nullopt;
    }
    return it->second.back();
}

const std::vector<std::string>& ParsedArgs::values(std::string_view option) const {
    // A function-local static lets an option that was never given be returned by reference without
    // adding an entry to options_.
    static const std::vector<std::string> none;
    const auto it = options_.find(option);
    return it == options_.end() ? none : it->second;
}

void ParsedArgs::add(std::string_view option, std::string value) {
    options_[std::string(option)].push_back(std::move(value));
}

ParsedArgs parseArgs(const Args& args, std::span<const Option> options) {
    ParsedArgs parsed;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || !looksLikeOption(arg)) {
            parsed.addPositional(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            throw HelpRequested{};
        }
        std::string_view spelling = arg;
        std::optional<std::string> inlineValue;
        // Only a long option is split at "=": "--length=5" gives the value "5", while "-j=4" is
        // looked up whole as one spelling.
        if (const auto eq = spelling.find('='); spelling.starts_with("--") && eq != spelling.npos) {
            inlineValue = std::string(spelling.substr(eq + 1));
            spelling = spelling.substr(0, eq);
        }
        const Option* option = findOption(options, spelling);
        if (option == nullptr) {
            throw UsageError("unknown option '" + std::string(spelling) + "'");
        }
        // The check and the storage use option->name, not the spelling, so giving a non-repeatable
        // option once by its alias and once by its name counts as twice.
        if (parsed.has(option->name) && !option->repeatable) {
            throw UsageError("option '" + std::string(option->name) + "' given twice");
        }
        if (!option->takesValue) {
            if (inlineValue) {
                throw UsageError("option '" + std::string(option->name) + "' takes no value");
            }
            // A flag is stored with one empty value so that has finds it and a second occurrence
            // can be detected.
            parsed.add(option->name, {});
            continue;
        }
        parsed.add(option->name, optionValue(args, i, *option, std::move(inlineValue)));
    }
    return parsed;
}

std::int64_t parseMilliseconds(std::string_view text, std::string_view option) {
    // About 24 days: longer than any MP3 this program cuts, and every later sum stays in range.
    constexpr std::int64_t kLongest = std::numeric_limits<std::int32_t>::max();
    std::int64_t ms = 0;
    // from_chars alone would accept a leading minus sign, so the digits-only test refuses "-5"; an
    // empty text fails it too. A number too large for int64 sets ec, and anything above INT32_MAX,
    // such as 2147483648, is refused by the limit.
    const bool digitsOnly = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return c >= '0' && c <= '9';
    });
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), ms);
    if (!digitsOnly || ec != std::errc{} || end != text.data() + text.size() || ms > kLongest) {
        throw UsageError("option '" + std::string(option) +
                         "' needs a length in milliseconds (digits only, at most " +
                         std::to_string(kLongest) + "), not '" + std::string(text) + "'");
    }
    return ms;
}

std::string requireValue(const ParsedArgs& args, std::string_view option) {
    // nullopt comes only from an option never given, so an empty value allowed by mayBeEmpty is
    // returned as it is.
    auto value = args.value(option);
    if (!value) {
        throw UsageError("option '" + std::string(option) + "' is required");
    }
    return std::move(*value);
}

}  // namespace tarvolin::cli

// The pieces every command shares: argument parsing and the texts made safe for terminals and
// JSON.

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/cli.h"
#include "cli/json_reader.h"
#include "cli/text.h"

namespace tarvolin::cli {
namespace {

// Judging by the tests below, -o also answers to --output and may repeat, --length takes one
// value, --quiet also answers to -q, and --title, whose last field is set, accepts an empty value.
// Only -o and --title carry a description for their error message.
constexpr std::array<Option, 5> kOptions = {{
    {"--json", "", false, false},
    {"-o", "--output", true, true, "a file name"},
    {"--length", "", true, false},
    {"--quiet", "-q", false, false},
    {"--title", "", true, false, "a title", true},
}};

TEST(ParseArgs, OptionsMayStandAnywhereAndDoubleDashEndsThem) {
    // The positionals keep their order around the options. After "--", even "--json" and "-" count
    // as positionals, and both spellings of -o gather into one list.
    const ParsedArgs p = parseArgs({"a.mp3", "--length", "1000", "-o", "x.mp3", "--output=y.mp3",
                                    "b.mp3", "-q", "--", "--json", "-"},
                                   kOptions);
    EXPECT_EQ(p.positionals(), (std::vector<std::string>{"a.mp3", "b.mp3", "--json", "-"}));
    EXPECT_EQ(p.value("--length"), "1000");
    EXPECT_EQ(p.values("-o"), (std::vector<std::string>{"x.mp3", "y.mp3"}));
    EXPECT_TRUE(p.has("--quiet"));
    EXPECT_FALSE(p.has("--json"));
    // An option never given has no value at all, not an empty one.
    EXPECT_EQ(p.value("--json"), std::nullopt);
    EXPECT_TRUE(p.values("--json").empty());
}

TEST(ParseArgs, AValueMayLookLikeAnOptionOrBeEmpty) {
    // "-o -x.mp3" names a file "-x.mp3"; "--title=" hands over an empty text to be judged, as
    // an option that allows one.
    const ParsedArgs p = parseArgs({"-o", "-x.mp3", "--title="}, kOptions);
    // "-x.mp3" becomes the value because -o takes the next word whatever it looks like.
    EXPECT_EQ(p.value("-o"), "-x.mp3");
    EXPECT_EQ(p.value("--title"), "");
    // A separate empty word is accepted for --title just as "--title=" is.
    EXPECT_EQ(parseArgs({"--title", ""}, kOptions).value("--title"), "");
}

TEST(ParseArgs, RefusesWhatItCannotPlace) {
    const std::vector<Args> bad = {
        {"--jsn"},                           // unknown
        {"-x"},                              // unknown short
        {"--length"},                        // value missing
        {"--length", "1", "--length", "2"},  // not repeatable
        {"--json=yes"},                      // flag with a value
        {"--quiet", "-q"},                   // the same flag twice under both spellings
    };
    for (const Args& args : bad) {
        // Each bad list must throw UsageError; the first word is printed so a failing case can be
        // told apart.
        EXPECT_THROW(parseArgs(args, kOptions), UsageError) << args.front();
    }
}

TEST(ParseArgs, AnEmptyValueIsRefusedNamingTheOption) {
    // The message names the option by its first spelling even when it was given as --output. An
    // option with no description text says "needs a value".
    const struct {
        Args args;
        const char* message;
    } cases[] = {
        {{"-o", ""}, "option '-o' needs a file name"},
        {{"--output="}, "option '-o' needs a file name"},
        {{"-o", "a.mp3", "-o", ""}, "option '-o' needs a file name"},
        {{"--length", "", "a.mp3"}, "option '--length' needs a value"},
        {{"--length="}, "option '--length' needs a value"},
    };
    for (const auto& c : cases) {
        try {
            parseArgs(c.args, kOptions);
            // Reached only when parseArgs accepted an empty value it should have refused.
            ADD_FAILURE() << c.message;
        } catch (const UsageError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST(ParseArgs, HelpWinsWhereverItStandsUnlessItIsAValue) {
    EXPECT_THROW(parseArgs({"a.mp3", "--help"}, kOptions), HelpRequested);
    EXPECT_THROW(parseArgs({"-h"}, kOptions), HelpRequested);
    // As the value of -o, "--help" is a file name, and after "--" it is a positional, so neither
    // asks for help.
    EXPECT_EQ(parseArgs({"-o", "--help"}, kOptions).value("-o"), "--help");
    EXPECT_EQ(parseArgs({"--", "--help"}, kOptions).positionals().front(), "--help");
}

TEST(ParseMilliseconds, TakesDigitsOnly) {
    EXPECT_EQ(parseMilliseconds("0", "--start"), 0);
    EXPECT_EQ(parseMilliseconds("0010", "--start"), 10);
    // 2147483647 is the largest value accepted; one more, 2147483648, is refused below along with
    // any sign, point, suffix or blank.
    EXPECT_EQ(parseMilliseconds("2147483647", "--start"), 2147483647);
    for (const char* bad :
         {"", "-1", "+1", "1.5", "12ms", " 1", "2147483648", "99999999999999999999999"}) {
        EXPECT_THROW(parseMilliseconds(bad, "--start"), UsageError) << bad;
    }
    try {
        // The message must name the option it was given for.
        parseMilliseconds("abc", "--end");
    } catch (const UsageError& e) {
        EXPECT_NE(std::string(e.what()).find("--end"), std::string::npos);
    }
}

TEST(Text, BrokenUtf8BecomesReplacementCharacters) {
    struct Case {
        std::string in;
        std::string out;
    };
    const std::string r = "\xEF\xBF\xBD";
    // Each byte that cannot start or continue a valid sequence becomes its own replacement
    // character. That is why the overlong, surrogate and out-of-range forms give one per byte. The
    // last input is split into two literals so that the hex escape does not swallow the "b".
    const std::array<Case, 9> cases = {{
        {"plain", "plain"},
        {"Caf\xC3\xA9", "Caf\xC3\xA9"},            // well formed stays
        {"\xF0\x9F\x8E\xB5", "\xF0\x9F\x8E\xB5"},  // four-byte form stays
        {"Caf\xE9", "Caf" + r},                    // a Latin-1 byte
        {"\xC0\xAF", r + r},                       // overlong "/"
        {"\xED\xA0\x80", r + r + r},               // a surrogate
        {"\xF4\x90\x80\x80", r + r + r + r},       // past U+10FFFF
        {"\xE2\x82", r + r},                       // cut short
        {"a\xFF"
         "b",
         "a" + r + "b"},
    }};
    for (const Case& c : cases) {
        EXPECT_EQ(validUtf8(c.in), c.out) << c.in;
    }
}

TEST(Text, JsonStringsEscapeWhatJsonRequires) {
    // The explicit length of 15 keeps the embedded NUL and the bytes after it, which a plain
    // literal would cut off.
    const std::string raw = std::string("q\"b\\s/\n\t\x01\x1f\0end\x7f", 15) + "\xFF";
    const std::string quoted = jsonQuoted(raw);
    // Quote, backslash and control characters are escaped, while "/" and 0x7F pass as they are,
    // and the invalid 0xFF becomes a replacement character.
    EXPECT_EQ(quoted, "\"q\\\"b\\\\s/\\n\\t\\u0001\\u001f\\u0000end\x7f\xEF\xBF\xBD\"");
    // Reading the quoted text back through the JSON reader checks that the escapes decode to the
    // original bytes.
    const auto parsed = test::parseFlatJsonObject("{\"k\":" + quoted + "}");
    EXPECT_EQ(std::get<std::string>(parsed.at("k")),
              std::string("q\"b\\s/\n\t\x01\x1f\0end\x7f", 15) + "\xEF\xBF\xBD");
}

TEST(Text, PrintableHidesTerminalControls) {
    // ESC, CR, LF and DEL each become "?", which leaves the escape sequence's remaining text
    // harmless.
    EXPECT_EQ(printable("Song\x1b[31mRed\r\n\x7f"), "Song?[31mRed???");
    EXPECT_EQ(printable("C1 \xC2\x9B"
                        "2J"),
              "C1 ?2J");  // U+009B, a one-character CSI
    // The non-breaking space and the accented letter are printable and pass unchanged.
    EXPECT_EQ(printable("Caf\xC3\xA9 \xC2\xA0"), "Caf\xC3\xA9 \xC2\xA0");
}

// What bash makes of a word, as bytes.
std::string shellWord(const std::string& word) {
    const std::filesystem::path script =
        std::filesystem::temp_directory_path() / ("tarvolin-word-" + std::to_string(::getpid()));
    // The word is written unquoted after printf %s, so bash applies its own quoting rules and
    // prints the resulting bytes.
    std::ofstream(script) << "printf %s " << word << '\n';
    std::string out;
    if (FILE* pipe = ::popen(("bash " + script.string()).c_str(), "r")) {
        char buffer[256];
        // Reads until fread returns 0, collecting every byte bash printed.
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
            out.append(buffer, n);
        }
        ::pclose(pipe);
    }
    std::filesystem::remove(script);
    return out;
}

// A name a script can read back: unchanged when it is plain UTF-8, else quoted so that the shell
// gives back its exact bytes.
TEST(Text, QuotedPathsGiveTheShellTheExactBytesBack) {
    const struct {
        std::string name;
        std::string shown;
    } cases[] = {
        {"out/song 1.mp3", "out/song 1.mp3"},
        {"Caf\xC3\xA9 it's.mp3", "Caf\xC3\xA9 it's.mp3"},
        {"a\nb.mp3", "$'a\\nb.mp3'"},
        {"caf\xE9 \xFF\xFE.mp3", "$'caf\\xe9 \\xff\\xfe.mp3'"},
        {"\x1b[2J\t'x'\\.mp3", "$'\\x1b[2J\\t\\'x\\'\\\\.mp3'"},
        {"\xC3\xA9\r\xC2\x9B.mp3", "$'\xC3\xA9\\x0d\\xc2\\x9b.mp3'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(quotedPath(c.name), c.shown);
        if (c.shown.starts_with("$'")) {
            // Only the $'...' forms go through bash; the plain names are checked by the comparison
            // above.
            EXPECT_EQ(shellWord(quotedPath(c.name)), c.name);
        }
    }
}

TEST(JsonObject, MembersInOrderNumbersAsNumbers) {
    JsonObject o;
    o.addString("path", "a \"b\".mp3");
    // 5000000000 exceeds 32 bits and must still be written as a plain number.
    o.addNumber("fileSize", 5000000000);
    o.addNumber("delta", -1);
    o.addBool("accepted", false);
    EXPECT_EQ(o.text(),
              "{\"path\":\"a \\\"b\\\".mp3\",\"fileSize\":5000000000,\"delta\":-1,"
              "\"accepted\":false}");
}

}  // namespace
}  // namespace tarvolin::cli

namespace tarvolin::cli {
namespace {

TEST(StderrProgress, DrawsABarOnlyOnATerminalAndNotWhenQuiet) {
    const auto drawn = [](bool terminal, bool quiet) {
        std::ostringstream out;
        std::ostringstream err;
        Io io{out, err, terminal};
        {
            StderrProgress progress(io, quiet);
            progress.status("Saving...");
            progress.fraction(1, 4);
            progress.fraction(2, 8);  // the same percentage: no redraw
            progress.fraction(3, 0);  // nothing to measure against: ignored
            EXPECT_FALSE(progress.cancelled());
        }
        EXPECT_EQ(out.str(), "");
        return err.str();
    };
    // Scripts read stderr for messages: a bar there would be noise.
    EXPECT_EQ(drawn(false, false), "");
    EXPECT_EQ(drawn(true, true), "");
    const std::string bar = drawn(true, false);
    // Each status or redraw starts with a carriage return and an erase-line escape. At 25 percent,
    // 7 of the bar's 30 cells are filled.
    EXPECT_EQ(bar, "\r\x1b[KSaving...\r\x1b[KSaving... [#######                       ] 25%\n");
}

}  // namespace
}  // namespace tarvolin::cli

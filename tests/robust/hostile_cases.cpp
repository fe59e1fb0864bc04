/*
 * Builds the table of hostile inputs the robustness tests run every command on. Each entry pairs a
 * name with a function that makes the input inside a given directory and returns its path, and
 * with the outcome expected (refused, works, or either way) and, for a refusal, text the message
 * must hold. Most valid-audio cases reuse goodMp3, a 200-frame CBR stream. hostileCases() hands
 * out the whole table as a span.
 */
#include "robust/hostile_cases.h"

#include <sys/stat.h>

#include <random>
#include <string>

#include "support/byte_helpers.h"

namespace tarvolin::robust {

// Used as the audio that bad names, odd paths and lying headers wrap, so any refusal comes from
// the wrapper and not from the frames.
test::Bytes goodMp3() {
    return test::cbrStream(200).bytes;
}

namespace {

using test::Bytes;
using test::concat;
using test::FrameSpec;
namespace fs = std::filesystem;

Bytes randomBytes(std::size_t n) {
    // A fixed seed makes the ten megabytes the same on every run, so a failure can be replayed.
    std::mt19937_64 random(20240607);
    Bytes b(n);
    for (auto& byte : b) {
        // Only the low byte of each 64-bit draw is kept.
        byte = static_cast<std::uint8_t>(random());
    }
    return b;
}

// Returns the path so the case functions can return the call directly.
fs::path writeIn(const fs::path& dir, const std::string& name, const Bytes& bytes) {
    test::writeFile(dir / name, bytes);
    return dir / name;
}

// A path of about 3,900 bytes: deep directories of 200-byte names, each well under NAME_MAX.
fs::path deepDirectory(const fs::path& dir, std::size_t length) {
    fs::path p = dir;
    // Each step adds 201 bytes, and 210 leaves room for the file name. With length 3900 and a
    // 50-byte dir, components are added up to 3869 bytes, since 3869 + 210 is no longer under
    // 3900.
    while (p.string().size() + 210 < length) {
        p /= std::string(200, 'd');
    }
    fs::create_directories(p);
    return p;
}

// A Xing frame with the given fields in front of goodMp3's frames.
fs::path lyingHeader(const fs::path& dir, const test::XingSpec& xing) {
    // The Xing frame comes first, so the scan reads its claimed fields before it reaches the 200
    // real frames.
    return writeIn(dir, "x.mp3", concat({test::xingFrame({}, xing), goodMp3()}));
}

// Entries with trailing fields set them explicitly; the rest take HostileCase's defaults.
const HostileCase kCases[] = {
    {"EmptyFile", [](const fs::path& d) { return writeIn(d, "x.mp3", {}); }, Expect::refused,
     "Not An MPEG File"},
    {"ThreeBytes",
     [](const fs::path& d) {
         // Three bytes, shorter than any frame, so nothing can be scanned.
         return writeIn(d, "x.mp3", {0xFF, 0xFB, 0x90});
     },
     Expect::refused, "Not An MPEG File"},
    {"TenMegabytesOfRandomBytes",
     [](const fs::path& d) { return writeIn(d, "x.mp3", randomBytes(10 << 20)); },
     Expect::eitherWay, ""},
    {"Id3v2SizePastTheEnd",
     [](const fs::path& d) {
         return writeIn(d, "x.mp3", concat({test::id3v2Raw(0x7F, 0x7F, 0x7F, 0x7F), goodMp3()}));
     },
     Expect::refused, "Not An MPEG File"},
    {"OnlyAnId3v2Tag", [](const fs::path& d) { return writeIn(d, "x.mp3", test::id3v2(4000)); },
     Expect::refused, "Not An MPEG File"},
    {"MpegExtension", [](const fs::path& d) { return writeIn(d, "x.mpeg", goodMp3()); },
     Expect::refused, "Not An MPEG File"},
    {"DirectoryNamedLikeAnMp3",
     [](const fs::path& d) {
         // A directory, so opening it gives the system's "Is a directory".
         fs::create_directory(d / "x.mp3");
         return d / "x.mp3";
     },
     Expect::refused, "Is a directory"},
    {"FifoNamedLikeAnMp3",
     [](const fs::path& d) {
         ::mkfifo((d / "x.mp3").c_str(), 0644);
         return d / "x.mp3";
     },
     Expect::refused, "not a regular file"},
    {"SymlinkLoop",
     [](const fs::path& d) {
         // The two links point at each other, so resolving either one fails with the system's loop
         // error.
         fs::create_symlink("y.mp3", d / "x.mp3");
         fs::create_symlink("x.mp3", d / "y.mp3");
         return d / "x.mp3";
     },
     Expect::refused, "Too many levels of symbolic links"},
    {"MissingFile", [](const fs::path& d) { return d / "x.mp3"; }, Expect::refused,
     "No such file or directory"},
    {"NoReadPermission",
     [](const fs::path& d) {
         const auto p = writeIn(d, "x.mp3", goodMp3());
         fs::permissions(p, fs::perms::none);
         return p;
     },
     Expect::refused, "Permission denied", true},
    {"NameWithSpacesAndQuotes",
     [](const fs::path& d) { return writeIn(d, "my \"best\" 'song' .mp3", goodMp3()); },
     Expect::works, ""},
    {"NameWithANewline", [](const fs::path& d) { return writeIn(d, "two\nlines.mp3", goodMp3()); },
     Expect::works, ""},
    {"NameNotUtf8", [](const fs::path& d) { return writeIn(d, "caf\xe9 \xff\xfe.mp3", goodMp3()); },
     Expect::works, "", false, false},
    {"VeryLongPath",
     [](const fs::path& d) { return writeIn(deepDirectory(d, 3900), "x.mp3", goodMp3()); },
     Expect::works, ""},
    {"PathLongerThanTheSystemAllows",
     [](const fs::path& d) {
         // Made step by step from inside the deep directory: as a whole the path is longer than
         // the system opens.
         const fs::path deep = deepDirectory(d, 4000);
         const std::string last(200, 'd');
         const fs::path name = std::string(250, 'n') + ".mp3";
         const fs::path old = fs::current_path();
         // The current directory is process-wide, so it is restored at 683 before any other case
         // runs.
         fs::current_path(deep);
         fs::create_directory(last);
         test::writeFile(last / name, goodMp3());
         fs::current_path(old);
         // As a whole, this absolute path is longer than the system will open, which yields "File
         // name too long".
         return deep / last / name;
     },
     Expect::refused, "File name too long"},
    // Headers that claim billions of frames in front of 200: no command may size anything by
    // the claim (the split of such a file once named millions of sections before reading any).
    {"XingCountAllOnes", [](const fs::path& d) { return lyingHeader(d, {.frameCount = ~0u}); },
     Expect::works, ""},
    {"XingCountLargestSigned",
     [](const fs::path& d) { return lyingHeader(d, {.frameCount = 0x7FFFFFFF}); }, Expect::works,
     ""},
    {"XingFlagsAllOnes",
     [](const fs::path& d) { return lyingHeader(d, {.flags = ~0u, .frameCount = ~0u}); },
     Expect::works, ""},
    {"VbriCountAllOnes",
     [](const fs::path& d) {
         return writeIn(d, "x.mp3", concat({test::vbriFrame({}, ~0u), goodMp3()}));
     },
     Expect::works, ""},
};

}  // namespace

// A span over the static array, valid for the whole program.
std::span<const HostileCase> hostileCases() {
    return kCases;
}

}  // namespace tarvolin::robust

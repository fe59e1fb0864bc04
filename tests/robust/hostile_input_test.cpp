// Files users really have, handed to tarvolin-cli: nothing MPEG at all, broken tags, things that
// only look like files, names no one would type. Each must end in bounded time with a message
// naming the file (or a normal result), never a crash or a hang, and leave no temporary file.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "robust/robust_support.h"
#include "support/mp3_fixture.h"

namespace tarvolin::robust {
namespace {

using test::Bytes;
using test::FrameSpec;
namespace fs = std::filesystem;

// 200 frames, about 5 s: long enough for every command below.
Bytes goodMp3() {
    return test::cbrStream(200).bytes;
}

Bytes randomBytes(std::size_t n) {
    std::mt19937_64 random(20240607);
    Bytes b(n);
    for (auto& byte : b) {
        byte = static_cast<std::uint8_t>(random());
    }
    return b;
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const auto& p : parts) {
        all.insert(all.end(), p.begin(), p.end());
    }
    return all;
}

enum class Expect {
    works,      // exit 0
    refused,    // exit 1 with the message
    eitherWay,  // random bytes may hold something frame-like: exit 0 or 1, nothing else
};

struct HostileCase {
    const char* name;
    // Makes the input in dir and returns its path.
    std::function<fs::path(const fs::path& dir)> make;
    Expect expect;
    const char* message;  // part of stderr when refused
    bool asNobody = false;
};

fs::path writeIn(const fs::path& dir, const std::string& name, const Bytes& bytes) {
    test::writeFile(dir / name, bytes);
    return dir / name;
}

// A path of about 3,900 bytes: deep directories of 200-byte names, each well under NAME_MAX.
fs::path deepDirectory(const fs::path& dir, std::size_t length) {
    fs::path p = dir;
    while (p.string().size() + 210 < length) {
        p /= std::string(200, 'd');
    }
    fs::create_directories(p);
    return p;
}

const HostileCase kCases[] = {
    {"EmptyFile", [](const fs::path& d) { return writeIn(d, "x.mp3", {}); }, Expect::refused,
     "Not An MPEG File"},
    {"ThreeBytes",
     [](const fs::path& d) {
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
     Expect::works, ""},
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
         fs::current_path(deep);
         fs::create_directory(last);
         test::writeFile(last / name, goodMp3());
         fs::current_path(old);
         return deep / last / name;
     },
     Expect::refused, "File name too long"},
};

void PrintTo(const HostileCase& c, std::ostream* out) {
    *out << c.name;
}

class HostileInput : public ::testing::TestWithParam<HostileCase> {
protected:
    void SetUp() override {
        fs::permissions(work_.path(), fs::perms::all);  // the nobody runs write here too
        input_ = GetParam().make(work_.path());
        fs::create_directory(out_);
        fs::permissions(out_, fs::perms::all);
    }

    ChildResult cli(std::vector<std::string> args) const {
        args.insert(args.begin(), cliPath().string());
        return runProgram(args,
                          {.timeout = std::chrono::seconds(60), .asNobody = GetParam().asNobody});
    }

    // Bounded, no crash, the expected exit and message; outputs only on success, and no
    // temporary file at all.
    void expectHandled(const ChildResult& r, const std::vector<fs::path>& outputs) const {
        RecordProperty("exit", r.exitCode);
        RecordProperty("stderr", r.err);
        ASSERT_FALSE(r.timedOut) << "hung";
        ASSERT_EQ(r.signal, 0) << "crashed: " << r.err;
        const auto& c = GetParam();
        switch (c.expect) {
            case Expect::works:
                EXPECT_EQ(r.exitCode, 0) << r.err;
                break;
            case Expect::refused:
                EXPECT_EQ(r.exitCode, 1) << r.err;
                EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
                break;
            case Expect::eitherWay:
                EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 1) << r.exitCode << r.err;
                break;
        }
        if (r.exitCode != 0) {
            EXPECT_FALSE(r.err.empty());
            EXPECT_NE(r.err.find(input_.filename().string().substr(0, 20)), std::string::npos)
                << "the message names no file: " << r.err;
        }
        std::vector<std::string> expected;
        for (const auto& o : outputs) {
            if (r.exitCode == 0) {
                expected.push_back(o.filename().string());
            }
        }
        EXPECT_EQ(listTree(out_), expected);
    }

    test::TempDir work_;
    fs::path out_ = work_.path() / "out";
    fs::path input_;
};

TEST_P(HostileInput, Info) {
    expectHandled(cli({"info", input_.string()}), {});
    expectHandled(cli({"info", "--json", input_.string()}), {});
}

TEST_P(HostileInput, Trim) {
    const fs::path out = out_ / ("trim of " + input_.filename().string());
    expectHandled(
        cli({"trim", input_.string(), "--start", "100", "--end", "100", "-q", "-o", out.string()}),
        {out});
}

TEST_P(HostileInput, Preview) {
    const fs::path out = out_ / "preview.mp3";
    expectHandled(cli({"preview", input_.string(), "--length", "1000", "-q", "-o", out.string()}),
                  {out});
}

TEST_P(HostileInput, JoinAfterAGoodFile) {
    const fs::path good = writeIn(work_.path(), "good.mp3", goodMp3());
    fs::permissions(good, fs::perms(0644));
    const fs::path out = out_ / "joined.mp3";
    expectHandled(cli({"join", "-q", "-o", out.string(), good.string(), input_.string()}), {out});
}

INSTANTIATE_TEST_SUITE_P(Table, HostileInput, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvolin::robust

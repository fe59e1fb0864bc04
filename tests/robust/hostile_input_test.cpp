// Files users really have, handed to tarvolin-cli: nothing MPEG at all, broken tags, things that
// only look like files, names no one would type. Each must end in bounded time with a message
// naming the file (or a normal result), never a crash or a hang, and leave no temporary file.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "robust/hostile_cases.h"
#include "robust/robust_support.h"
#include "support/mp3_fixture.h"

namespace tarvolin::robust {
namespace {

using test::Bytes;
namespace fs = std::filesystem;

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
        // A few megabytes, whatever a header claims (more under the sanitizers).
        EXPECT_LT(r.peakKib, 256 << 10) << "memory grew with the input's claims";
        EXPECT_LT(r.err.size(), 16384u) << "a line per something the input claims";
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

TEST_P(HostileInput, SplitByPattern) {
    const ChildResult r = cli({"split", input_.string(), "--length", "3000", "-q", "--pattern",
                               (out_ / "part {n}.mp3").string()});
    // 200 frames: 115 in the first section, 85 in the second.
    expectHandled(r, {out_ / "part 1.mp3", out_ / "part 2.mp3"});
}

TEST_P(HostileInput, JoinAfterAGoodFile) {
    const fs::path good = work_.write("good.mp3", goodMp3());
    fs::permissions(good, fs::perms(0644));
    const fs::path out = out_ / "joined.mp3";
    expectHandled(cli({"join", "-q", "-o", out.string(), good.string(), input_.string()}), {out});
}

INSTANTIATE_TEST_SUITE_P(Table, HostileInput, ::testing::ValuesIn(hostileCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvolin::robust

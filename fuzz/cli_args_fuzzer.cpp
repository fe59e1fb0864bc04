// tarvolin-cli's argument handling, command table included: the input is split at NUL bytes into
// the arguments after the program name, and the command runs for real in a scratch directory
// that holds two small MP3s. Whatever the arguments, the run must end with 0, 1 or 2, explain a
// failure on stderr, and leave both MP3s as they were.
//
// Arguments holding '/' or ".." are skipped, so nothing outside the scratch directory is read or
// written. The target changes the working directory: give libFuzzer absolute paths.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "cli/cli.h"
#include "core/mp3_file.h"
#include "core/xing.h"
#include "scratch_file.h"

namespace {

using namespace tarvolin;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kMaxArgs = 24;

// MPEG-1 Layer III at 44.1 kHz, no padding: the frame of bit-rate index i.
Bytes frame(int bitRateIndex, int kbps) {
    Bytes b(static_cast<std::size_t>(144 * kbps * 1000 / 44100), 0);
    b[0] = 0xFF;
    b[1] = 0xFB;
    b[2] = static_cast<std::uint8_t>(bitRateIndex << 4);
    b[3] = 0x40;
    return b;
}

Bytes cbrFile() {
    Bytes out;
    for (int i = 0; i < 80; ++i) {
        const Bytes f = frame(9, 128);
        out.insert(out.end(), f.begin(), f.end());
    }
    return out;
}

Bytes vbrFile() {
    core::Mp3FileRecord record;
    record.versionIndex = 3;
    record.layerIndex = 1;
    record.channelMode = 1;
    record.bitRateText = "VBR";
    Bytes out = core::buildXingFrame(record).bytes;
    constexpr int kIndex[] = {9, 14, 5};
    constexpr int kKbps[] = {128, 320, 64};
    for (int i = 0; i < 60; ++i) {
        const Bytes f = frame(kIndex[i % 3], kKbps[i % 3]);
        out.insert(out.end(), f.begin(), f.end());
    }
    return out;
}

struct Sandbox {
    std::filesystem::path dir;
    std::vector<std::pair<std::string, Bytes>> files{{"a.mp3", cbrFile()}, {"v.mp3", vbrFile()}};

    Sandbox() : dir(fuzz::scratchDirectory() / ("tarvolin-fuzz-cli-" + std::to_string(getpid()))) {
        std::filesystem::create_directories(dir);
        std::filesystem::current_path(dir);
    }
    ~Sandbox() {
        std::error_code error;
        std::filesystem::current_path("/", error);
        std::filesystem::remove_all(dir, error);
    }

    void reset() {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            std::filesystem::remove_all(entry.path(), error);
        }
        for (const auto& [name, bytes] : files) {
            fuzz::writeFile(dir / name, bytes.data(), bytes.size());
        }
    }

    void checkInputsUntouched() const {
        for (const auto& [name, bytes] : files) {
            FUZZ_CHECK(fuzz::readFile(dir / name) == bytes);
        }
    }
};

std::vector<std::string> splitArgs(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.emplace_back();
        } else {
            args.back() += static_cast<char>(data[i]);
        }
    }
    return args;
}

bool confined(const std::vector<std::string>& args) {
    return args.size() <= kMaxArgs && std::none_of(args.begin(), args.end(), [](const auto& a) {
               return a.find('/') != std::string::npos || a.find("..") != std::string::npos;
           });
}

// What main() does with a command, minus the printing.
int runCli(const std::vector<std::string>& args, cli::Io& io) {
    const cli::Command* command = cli::findCommand(args[0]);
    if (command == nullptr) {
        return cli::kExitUsage;
    }
    try {
        return command->run(cli::Args(args.begin() + 1, args.end()), io);
    } catch (const cli::HelpRequested&) {
        return cli::kExitOk;
    } catch (const cli::UsageError& e) {
        io.err << e.what();
        return cli::kExitUsage;
    } catch (const std::logic_error& e) {
        fuzz::fail(e.what());  // a bug of the program, not of the arguments
    } catch (const std::bad_alloc& e) {
        fuzz::fail(e.what());
    } catch (const std::exception& e) {
        io.err << e.what();
        return cli::kExitFailure;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Sandbox sandbox;
    const std::vector<std::string> args = splitArgs(data, size);
    if (!confined(args)) {
        return 0;
    }
    sandbox.reset();
    std::ostringstream out;
    std::ostringstream err;
    cli::Io io{out, err, false};
    const int status = runCli(args, io);
    FUZZ_CHECK(status == cli::kExitOk || status == cli::kExitFailure || status == cli::kExitUsage);
    FUZZ_CHECK(status == cli::kExitOk || cli::findCommand(args[0]) == nullptr ||
               !err.str().empty());
    sandbox.checkInputsUntouched();
    return 0;
}

// Throughput of the three passes over a whole file that a save makes: the scan, the frame walk and
// the Xing completion. Runs on generated files of TARVOLIN_BENCH_MB MiB (default 64) and, when
// TARVOLIN_BENCH_FILES names real MP3 files (separated by ':'), on those as well.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/frame_analysis.h"
#include "core/mp3_file.h"
#include "core/xing.h"
#include "generated_mp3.h"

namespace fs = std::filesystem;
using namespace tarvolin;

namespace {

// Throws when the scan rejects the file; main catches it, prints it and exits with 1, so a non-MP3
// named in TARVOLIN_BENCH_FILES stops the run at registration.
core::Mp3FileRecord scanned(const fs::path& path) {
    core::Mp3FileRecord record;
    if (!core::scanMp3File(path, record)) {
        throw std::runtime_error(path.string() + " is not an MP3 file");
    }
    return record;
}

// One record is reused across iterations, so the byte count below uses the file size from the last
// scan.
void scanBench(benchmark::State& state, const fs::path& path) {
    core::Mp3FileRecord record;
    for (auto _ : state) {
        benchmark::DoNotOptimize(core::scanMp3File(path, record));
    }
    state.SetBytesProcessed(state.iterations() * record.fileSize);
}

void analyseBench(benchmark::State& state, const fs::path& path) {
    // Scanned once outside the loop, so only the frame walk is timed; the index is also reused
    // from one iteration to the next.
    const core::Mp3FileRecord record = scanned(path);
    core::FrameIndex index;
    core::NoProgress quiet;
    std::int64_t count = 0;
    for (auto _ : state) {
        count = core::analyseFrames(record, index, quiet);
        benchmark::DoNotOptimize(index.last());
    }
    // audioStart and audioEnd are both inclusive: a start of 1 and an end of 1000 count 1000
    // bytes.
    state.SetBytesProcessed(state.iterations() * (record.audioEnd - record.audioStart + 1));
    state.counters["frames"] = static_cast<double>(count - 1);
}

// The same output file is completed again on every iteration, since it is prepared only once at
// registration.
void completeXingBench(benchmark::State& state, const fs::path& output,
                       std::int64_t countPosition) {
    core::NoProgress quiet;
    for (auto _ : state) {
        // Completing twice writes the same fields again, so every iteration does the full job.
        core::completeXingFrame(output, countPosition, quiet);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(output)));
}

// A null text gives no parts; an empty part between two colons is kept but a trailing one is not,
// so "a::b:" gives "a", "" and "b".
std::vector<std::string> splitList(const char* text) {
    std::vector<std::string> parts;
    std::string current;
    for (const char* p = text; p != nullptr && *p != '\0'; ++p) {
        if (*p == ':') {
            parts.push_back(current);
            current.clear();
        } else {
            current += *p;
        }
    }
    if (!current.empty()) {
        parts.push_back(current);
    }
    return parts;
}

// Registration already reads the file: VBR inputs get an output file written into workDir now,
// before any benchmark runs.
void registerFile(const std::string& name, const fs::path& path, const fs::path& workDir) {
    benchmark::RegisterBenchmark(("scanMp3File/" + name).c_str(), scanBench, path)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("analyseFrames/" + name).c_str(), analyseBench, path)
        ->Unit(benchmark::kMillisecond);
    if (scanned(path).isVbr()) {
        const fs::path output = workDir / (name + ".out.mp3");
        const std::int64_t countPosition = bench::writeUncompletedVbrOutput(path, output);
        benchmark::RegisterBenchmark(("completeXingFrame/" + name).c_str(), completeXingBench,
                                     output, countPosition)
            ->Unit(benchmark::kMillisecond);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const fs::path workDir =
        fs::temp_directory_path() / ("tarvolin-core-bench-" + std::to_string(getpid()));
    fs::create_directories(workDir);
    int status = 0;
    try {
        const char* mbText = std::getenv("TARVOLIN_BENCH_MB");
        // The MiB count is shifted into bytes: the default 64 gives 67108864.
        const std::int64_t bytes = (mbText != nullptr ? std::atoll(mbText) : 64) << 20;
        for (const bool vbr : {false, true}) {
            const std::string name = std::string("generated-") + (vbr ? "vbr" : "cbr");
            const fs::path path = workDir / (name + ".mp3");
            bench::writeGeneratedMp3(path, bytes, vbr);
            registerFile(name, path, workDir);
        }
        for (const std::string& file : splitList(std::getenv("TARVOLIN_BENCH_FILES"))) {
            registerFile(fs::path(file).filename().string(), file, workDir);
        }
        // Benchmarks run inside the try, so an exception thrown while they run is reported the
        // same way as one from setup.
        benchmark::RunSpecifiedBenchmarks();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tarvolin_core_bench: %s\n", e.what());
        status = 1;
    }
    // Shutdown and the removal of the scratch directory happen on the error path too.
    benchmark::Shutdown();
    fs::remove_all(workDir);
    return status;
}

#include <exception>
#include <string>
#include <variant>

#include "edit/job.h"
#include "edit/tools/tool_runs.h"
#include "edit/writer/frame_range_writer.h"

namespace tarvolin::edit {

namespace {

template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
// Spelled out for compilers without deduction for aggregates (clang before 17).
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

}  // namespace

void attachAnalysis(Job& job, const Analysis& analysis) {
    std::visit(Overloaded{
                   [&](TrimJob& j) { j.analysed = analysis; },
                   [&](SplitJob& j) { j.analysed = analysis; },
                   [&](SectionsJob& j) { j.analysed = analysis; },
                   [&](PreviewJob& j) { j.analysed = analysis; },
                   [](auto&) {},
               },
               job);
}

RunResult runJob(const Job& job, core::Progress& progress) {
    RunResult result;
    try {
        std::visit(Overloaded{
                       [&](const TrimJob& j) { runTrimJob(j, progress, result); },
                       [&](const SplitJob& j) { runSplitJob(j, progress, result); },
                       [&](const JoinJob& j) { runJoinJob(j, progress, result); },
                       [&](const PreviewJob& j) { runPreviewJob(j, progress, result); },
                       [&](const BatchJob& j) { runBatchJob(j, progress, result); },
                       [&](const SectionsJob& j) { runSectionsJob(j, progress, result); },
                   },
                   job);
    } catch (const core::Cancelled&) {
        result.outcome = Outcome::cancelled;
    } catch (const std::exception& e) {
        // IoError and OutputExists name the file; anything else (out of memory) still ends
        // the run with a reason instead of taking the worker thread down.
        result.outcome = Outcome::failed;
        result.error = e.what();
    }
    progress.status(std::string(kReadyStatus));
    return result;
}

}  // namespace tarvolin::edit

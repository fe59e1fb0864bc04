#include "edit/writer/temp_names.h"

#include <unistd.h>

#include <charconv>
#include <chrono>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string_view>
#include <system_error>

namespace tarvolin::edit {

namespace {

constexpr std::string_view kMark = ".tarvolin-";

// When the process started, in clock ticks since boot (field 22 of /proc/PID/stat): with the id
// it names one process, since an id is reused only by a process that starts later.
std::optional<std::string> startTime(long pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(in, stat)) {
        return std::nullopt;
    }
    // The command name in parentheses may hold spaces and parentheses of its own.
    const std::size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos) {
        return std::nullopt;
    }
    std::istringstream fields(stat.substr(nameEnd + 1));
    std::string field;
    constexpr int kStartTimeField = 22;
    constexpr int kFirstFieldAfterName = 3;
    for (int i = kFirstFieldAfterName; i <= kStartTimeField; ++i) {
        if (!(fields >> field)) {
            return std::nullopt;
        }
    }
    return field;
}

const std::string& ownTag() {
    static const std::string tag = [] {
        const long pid = ::getpid();
        return std::to_string(pid) + "." + startTime(pid).value_or("0");
    }();
    return tag;
}

// The owner's id and start time from a hidden temporary name; nothing when name is not one.
std::optional<std::pair<long, std::string_view>> ownerOf(std::string_view name) {
    const std::size_t mark = name.rfind(kMark);
    if (name.empty() || name.front() != '.' || mark == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view owner = name.substr(mark + kMark.size());
    long pid = 0;
    const auto [dot, error] = std::from_chars(owner.data(), owner.data() + owner.size(), pid);
    const std::size_t dash = owner.rfind('-');
    const std::size_t at = static_cast<std::size_t>(dot - owner.data());
    if (error != std::errc{} || at >= owner.size() || *dot != '.' ||
        dash == std::string_view::npos || dash <= at + 1) {
        return std::nullopt;
    }
    const std::string_view start = owner.substr(at + 1, dash - at - 1);
    if (start.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    return std::pair{pid, start};
}

// A batch writes into one directory thousands of times: each directory is looked through at
// most once a minute.
bool sweptLately(const std::filesystem::path& dir) {
    using Clock = std::chrono::steady_clock;
    static std::mutex mutex;
    static std::map<std::filesystem::path, Clock::time_point> swept;
    const std::lock_guard lock(mutex);
    const auto now = Clock::now();
    auto [it, added] = swept.try_emplace(dir, now);
    if (!added && now - it->second < std::chrono::minutes(1)) {
        return true;
    }
    it->second = now;
    return false;
}

}  // namespace

std::string temporaryStem(const std::filesystem::path& target) {
    // Keep the name within the 255 bytes a name may have wherever the target's fits.
    constexpr std::size_t kLongestKept = 200;
    return "." + target.filename().string().substr(0, kLongestKept) + std::string(kMark) +
           ownTag() + "-";
}

void removeStaleTemporaries(const std::filesystem::path& dir) noexcept try {
    // Without /proc nobody can tell a live owner from a dead one: then nothing is removed.
    if (ownTag().ends_with(".0") || sweptLately(dir)) {
        return;
    }
    std::error_code error;
    for (std::filesystem::directory_iterator it(dir.empty() ? "." : dir, error), end;
         !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        const auto owner = ownerOf(name);
        std::error_code entryError;
        if (!owner || it->is_symlink(entryError) || !it->is_regular_file(entryError)) {
            continue;
        }
        if (startTime(owner->first) != std::string(owner->second)) {
            std::filesystem::remove(it->path(), entryError);
        }
    }
} catch (...) {
    // Out of memory while looking: the leftovers wait for the next run.
}

}  // namespace tarvolin::edit

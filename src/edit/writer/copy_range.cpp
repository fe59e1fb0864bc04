#include "edit/writer/copy_range.h"

#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace tarvolin::edit {

namespace {

// File systems that copy a range without the bytes passing through this machine: NFS and SMB copy
// on the server. On a local file system that does not share blocks (ext4), copy_file_range costs
// about a third more CPU than a read and a write through one buffer, and MP3 ranges never start
// on a block boundary of both files, so a file system that can share blocks cannot here.
bool copiesOnTheServer(long type) {
    constexpr long kNfs = 0x6969;
    constexpr long kSmb2 = 0xFE534D42;
    constexpr long kCifs = 0xFF534D42;
    return type == kNfs || type == kSmb2 || type == kCifs;
}

// Whether copies from input to output go through copy_file_range: decided once for each file
// system (by its device), not at every call.
bool kernelCopyWins(int in, int out) {
#ifdef __linux__
    struct stat inStat {};
    struct stat outStat {};
    if (::fstat(in, &inStat) != 0 || ::fstat(out, &outStat) != 0 ||
        inStat.st_dev != outStat.st_dev) {
        return false;
    }
    static std::mutex guard;
    static std::vector<std::pair<dev_t, bool>> known;
    const std::lock_guard lock(guard);
    for (const auto& [device, wins] : known) {
        if (device == outStat.st_dev) {
            return wins;
        }
    }
    struct statfs fs {};
    const bool wins = ::fstatfs(out, &fs) == 0 && copiesOnTheServer(static_cast<long>(fs.f_type));
    known.emplace_back(outStat.st_dev, wins);
    return wins;
#else
    (void)in, (void)out;
    return false;
#endif
}

// One chunk by copy_file_range; false when the kernel cannot do it for these files, so the
// caller copies through a buffer instead.
bool kernelCopy(const InputFile& input, std::int64_t& offset, std::int64_t n, OutputFile& output) {
#ifdef __linux__
    std::int64_t left = n;
    while (left > 0) {
        off_t in = static_cast<off_t>(offset);
        const ssize_t put = ::copy_file_range(input.fd(), &in, output.fd(), nullptr,
                                              static_cast<std::size_t>(left), 0);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put < 0 && left == n &&
            (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ||
             errno == EBADF || errno == ETXTBSY)) {
            return false;
        }
        if (put < 0) {
            core::throwIoError("write", output.target(), errno);
        }
        if (put == 0) {
            core::throwIoError("read", input.path(), "the file is shorter than when it was opened");
        }
        offset += put;
        left -= put;
        output.wrote(put);
    }
    return true;
#else
    (void)input, (void)offset, (void)n, (void)output;
    return false;
#endif
}

}  // namespace

void CopyRange(const InputFile& input, std::int64_t start, std::int64_t length, OutputFile& output,
               core::Progress& progress, CopyMeter& meter) {
    if (length <= 0) {
        return;
    }
    if (start < 1 || start - 1 > input.size() - length) {
        core::throwIoError("read", input.path(), "the range to copy lies outside the file");
    }
    std::int64_t offset = start - 1;  // 0-based, as the system counts
    const std::int64_t end = offset + length;
    bool useKernel = kernelCopyWins(input.fd(), output.fd());
    // One buffer for the thread's copies: a join copies a range of every input.
    thread_local const std::unique_ptr<std::uint8_t[]> buffer =
        std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(kCopyChunk));
    while (offset < end) {
        if (progress.cancelled()) {
            throw core::Cancelled();
        }
        // Chunks after the first start on a page of the input.
        const std::int64_t n = std::min(kCopyChunk - offset % 4096, end - offset);
        if (useKernel && kernelCopy(input, offset, n, output)) {
            // offset moved on
        } else {
            useKernel = false;
            input.readAt(offset + 1, buffer.get(), static_cast<std::size_t>(n));
            output.write(buffer.get(), static_cast<std::size_t>(n));
            offset += n;
        }
        meter.done += n;
        progress.fraction(meter.done, meter.total);
    }
}

}  // namespace tarvolin::edit

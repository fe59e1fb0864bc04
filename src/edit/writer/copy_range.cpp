#include "edit/writer/copy_range.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace tarvolin::edit {

namespace {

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
    bool useKernel = true;
    std::vector<std::uint8_t> buffer;
    while (offset < end) {
        if (progress.cancelled()) {
            throw core::Cancelled();
        }
        const std::int64_t n = std::min(kCopyChunk, end - offset);
        if (useKernel && kernelCopy(input, offset, n, output)) {
            // offset moved on
        } else {
            useKernel = false;
            buffer.resize(static_cast<std::size_t>(kCopyChunk));
            input.readAt(offset + 1, buffer.data(), static_cast<std::size_t>(n));
            output.write(buffer.data(), static_cast<std::size_t>(n));
            offset += n;
        }
        meter.done += n;
        progress.fraction(meter.done, meter.total);
    }
}

}  // namespace tarvolin::edit

// The copy limit of a benchmark job: one process that copies the bytes a job wrote, from the
// same inputs, into as many files, the way `dd bs=1M` does (read and write of 1 MiB through one
// buffer, no page-cache tricks). A job's time over this one's is what its own work costs.
//
// Usage: tarvolin_copy_limit SOURCE OFFSET COUNT TARGET [SOURCE OFFSET COUNT TARGET]...
//   Each group copies COUNT bytes of SOURCE from the 0-based OFFSET to the end of TARGET; a
//   TARGET named again is appended to (a join), otherwise it is created anew.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr std::size_t kBlock = 1 << 20;

[[noreturn]] void die(const std::string& what) {
    std::fprintf(stderr, "copy_limit: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(1);
}

void copy(int in, long long offset, long long count, int out, std::uint8_t* buffer,
          const std::string& name) {
    while (count > 0) {
        const auto want = static_cast<std::size_t>(std::min<long long>(count, kBlock));
        const ssize_t got = ::pread(in, buffer, want, offset);
        if (got <= 0) {
            die("read " + name);
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(out, buffer + done, static_cast<std::size_t>(got - done));
            if (put < 0 && errno != EINTR) {
                die("write");
            }
            done += put > 0 ? put : 0;
        }
        offset += got;
        count -= got;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5 || (argc - 1) % 4 != 0) {
        std::fprintf(stderr, "usage: %s SOURCE OFFSET COUNT TARGET...\n", argv[0]);
        return 2;
    }
    const auto buffer = std::make_unique<std::uint8_t[]>(kBlock);
    std::map<std::string, int> targets;
    for (int i = 1; i < argc; i += 4) {
        const int in = ::open(argv[i], O_RDONLY | O_CLOEXEC);
        if (in < 0) {
            die(std::string("open ") + argv[i]);
        }
        auto [it, fresh] = targets.try_emplace(argv[i + 3], -1);
        if (fresh) {
            it->second = ::open(argv[i + 3], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
            if (it->second < 0) {
                die(std::string("create ") + argv[i + 3]);
            }
        }
        copy(in, std::atoll(argv[i + 1]), std::atoll(argv[i + 2]), it->second, buffer.get(),
             argv[i]);
        ::close(in);
    }
    for (const auto& [name, fd] : targets) {
        if (::close(fd) != 0) {
            die("close " + name);
        }
    }
    return 0;
}

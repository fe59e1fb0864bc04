#include "core/open_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

#include "support/mp3_fixture.h"

namespace tarvolin::core {
namespace {

using test::TempDir;

TEST(OpenRegularFile, GivesTheFileAndItsSize) {
    TempDir dir;
    const auto path = dir.write("song.mp3", test::Bytes{1, 2, 3, 4, 5});
    const RegularFile file = openRegularFile(path);
    EXPECT_EQ(file.size, 5);
    std::uint8_t last = 0;
    ASSERT_EQ(::pread(file.fd.get(), &last, 1, 4), 1);
    EXPECT_EQ(last, 5);
}

// A missing file, a FIFO or a directory put where a listed file was: refused at once, naming it
// and the reason. The test holds the FIFO open for writing itself, so an open that waited for a
// writer would not hang here.
TEST(OpenRegularFile, RefusesWhatIsNotARegularFile) {
    TempDir dir;
    const auto fifo = dir.file("fifo.mp3");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    const auto folder = dir.file("folder.mp3");
    std::filesystem::create_directory(folder);
    struct Case {
        std::filesystem::path path;
        OpenError::Step step;
        std::string reason;
        bool directory;
    };
    const Case cases[] = {
        {dir.file("missing.mp3"), OpenError::Step::open, std::strerror(ENOENT), false},
        {fifo, OpenError::Step::notRegular, "not a regular file", false},
        {folder, OpenError::Step::notRegular, "not a regular file", true},
    };
    for (const Case& c : cases) {
        try {
            openRegularFile(c.path);
            ADD_FAILURE() << "no error for " << c.path;
        } catch (const OpenError& e) {
            const char* verb = c.step == OpenError::Step::open ? "Cannot open " : "Cannot read ";
            EXPECT_EQ(std::string(e.what()), verb + c.path.string() + ": " + c.reason);
            EXPECT_EQ(e.path(), c.path);
            EXPECT_EQ(e.step(), c.step) << c.path;
            EXPECT_EQ(e.reason(), c.reason);
            EXPECT_EQ(e.directory(), c.directory) << c.path;
        }
    }
    ::close(writer);
}

}  // namespace
}  // namespace tarvolin::core

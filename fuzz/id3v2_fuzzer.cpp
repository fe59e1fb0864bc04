// The ID3v2 reader on any bytes that start like a tag, and the way back: whatever it reads, a
// tag rendered from it with texts set reads back with those texts, as the outputs must.
#include <cstddef>
#include <cstdint>
#include <span>

#include "media/id3v2_tag.h"
#include "scratch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tarvolin::media;
    const std::span<const std::uint8_t> tag(data, size);
    const auto info = readId3v2(tag);
    if (info) {
        FUZZ_CHECK(info->version >= 2 && info->version <= 4);
        FUZZ_CHECK(info->size >= 10);
    }
    const auto kept = renderId3v2(tag, {.trackIfNone = "1/2", .dropLength = true});
    // No bytes at all make a new tag; any others are rendered exactly when they were read.
    FUZZ_CHECK(kept.has_value() == (info.has_value() || tag.empty()));
    const auto titled = renderId3v2(tag, {.title = "T\xC3\xBC", .dropLength = true});
    if (titled) {
        FUZZ_CHECK(!titled->empty());
        const auto again = readId3v2(*titled);
        FUZZ_CHECK(again && again->version == 4 && again->title == "T\xC3\xBC");
    }
    return 0;
}

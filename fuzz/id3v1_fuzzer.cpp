// The ID3v1 reader on any 128 bytes, and the way back: a tag read and written again must read
// back the same, since the tag panel shows what was read and saves what it shows.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/id3v1.h"
#include "scratch_file.h"

namespace {

using namespace tarvolin;

bool sameFields(const core::Id3v1Fields& a, const core::Id3v1Fields& b) {
    return a.title == b.title && a.artist == b.artist && a.album == b.album && a.year == b.year &&
           a.comment == b.comment && a.genreItem == b.genreItem;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::array<std::uint8_t, core::kId3v1Size> raw{};
    std::memcpy(raw.data(), data, std::min(size, raw.size()));
    core::Id3v1Fields read;
    if (core::parseId3v1Tag(raw.data(), read)) {
        FUZZ_CHECK(read.genreItem >= 0 && read.genreItem <= 148);
        const auto tag = core::buildId3v1Tag(read);
        core::Id3v1Fields again;
        FUZZ_CHECK(core::parseId3v1Tag(tag.data(), again));
        FUZZ_CHECK(sameFields(read, again));
    }

    // Whatever text a user types (here: the bytes after the first 128) fits its field.
    if (size > raw.size()) {
        const std::string_view typed(reinterpret_cast<const char*>(data + raw.size()),
                                     size - raw.size());
        const std::string latin1 = core::utf8ToLatin1(typed);
        FUZZ_CHECK(latin1.size() <= typed.size());
        core::Id3v1Fields fields;
        fields.title = std::string(typed);
        fields.year = std::string(typed);
        fields.genreItem = static_cast<int>(typed.size() % 160);
        const auto tag = core::buildId3v1Tag(fields);
        FUZZ_CHECK(std::memcmp(tag.data(), "TAG", 3) == 0);
        FUZZ_CHECK(tag[127] <= 147 || tag[127] == 255);
    }
    return 0;
}

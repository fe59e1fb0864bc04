/*
 * Checks and writes sections of one input at frames the caller chose. checkSections runs before
 * anything is written. sectionTexts and id3v1Fields build each section's tag texts. runSectionsJob
 * walks the input, lays out one output per section through sectionsLayouts, records the frame
 * count and commits every output.
 */
#include "edit/tools/sections.h"

#include <set>

#include "edit/id3v2_tags.h"
#include "edit/tools/tool_runs.h"
#include "edit/writer/files.h"
#include "edit/writer/frame_range_writer.h"

namespace tarvolin::edit {

std::optional<std::string> checkSections(const std::vector<Section>& sections,
                                         std::int64_t frames) {
    if (sections.empty()) {
        return "there are no sections to write";
    }
    std::set<std::filesystem::path> names;
    // Starting at 0 means the first section must begin at frame 1 or later.
    std::int64_t after = 0;  // the last frame of the section before
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const Section& s = sections[i];
        const std::string which = "section " + std::to_string(i + 1);
        // Requiring each start to come after the previous end rejects both overlap and disorder.
        // For example, sections 1..10 then 5..20 fail at the second, since 5 <= 10. Gaps between
        // sections are allowed.
        if (s.first <= after || s.last < s.first) {
            return which + " holds no frames of its own";
        }
        // Only the start is compared with frames; an end beyond the last frame passes this check.
        if (s.first > frames) {
            return which + " begins after the last frame";
        }
        // Normalising catches two spellings of one path, such as "a/./b.mp3" and "a/b.mp3". It
        // works on the text alone and does not resolve links or letter case.
        const std::filesystem::path name = s.output.lexically_normal();
        if (!names.insert(name).second) {
            return which + " is named " + s.output.string() + " like one before it";
        }
        if (pathExists(s.output)) {
            return which + ": " + s.output.string() + " already exists";
        }
        if (const std::string missing = missingFolderText(s.output); !missing.empty()) {
            return which + ": " + missing;
        }
        // after is updated only once every check has passed for this section, so the next section
        // is compared against it.
        after = s.last;
    }
    return std::nullopt;
}

media::Id3v2Changes sectionTexts(const media::Id3v2Changes& base, const media::Id3v2Changes& own,
                                 std::int64_t k, std::int64_t n) {
    media::Id3v2Changes texts = base;
    texts.track = std::to_string(k) + "/" + std::to_string(n);
    texts.setTextsFrom(own, true);
    return texts;
}

core::Id3v1Fields id3v1Fields(const media::Id3v2Changes& texts) {
    // Texts that are absent become empty fields, and an absent genre is looked up as an empty
    // name.
    return {.title = texts.title.value_or(""),
            .artist = texts.artist.value_or(""),
            .album = texts.album.value_or(""),
            .year = texts.year.value_or(""),
            .comment = texts.comment.value_or(""),
            .genreItem = core::genreItemNamed(texts.genre.value_or(""))};
}

namespace {

std::vector<OutputLayout> sectionsLayouts(const SectionsJob& job, const core::Mp3FileRecord& input,
                                          const FrontTag& front) {
    std::vector<OutputLayout> layouts;
    for (const Section& s : job.sections) {
        // The ID3v2 front tag and the ID3v1 tag are each added only when their own flag is set, so
        // a section can have either, both or neither. Each output holds one frame range.
        layouts.push_back({.target = s.output,
                           .front = job.id3v2 ? front.forSection(s.texts) : nullptr,
                           .xingFrom = input.isVbr() ? &input : nullptr,
                           .ranges = {{.first = s.first, .last = s.last}},
                           .tag = job.id3v1 ? newTag(id3v1Fields(s.texts)) : std::nullopt});
    }
    return layouts;
}

}  // namespace

void runSectionsJob(const SectionsJob& job, core::Progress& progress, RunResult& result) {
    std::vector<RunInput> inputs = runInputs({job.input}, job.analysed);
    // The input's own tag is read only when sections get ID3v2 tags that keep it; otherwise a
    // default FrontTag is built.
    const FrontTag front = job.id3v2 && job.keepInputTag
                               ? FrontTag(job.input, {.keep = true, .createIfNone = true}, result)
                               : FrontTag();
    std::vector<OutputFile> outputs = writeRuns(
        inputs,
        [&](const std::vector<RunInput>& in) {
            return sectionsLayouts(job, recordOf(in[0]), front);
        },
        {}, progress, result);
    // The walked position count plus one is reported, as the preview and split runs do.
    result.frameCount = inputs[0].frames->count() + 1;
    commitAll(inputs, outputs, {}, progress, result);
}

}  // namespace tarvolin::edit

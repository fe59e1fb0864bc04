#include "cli/expected_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace tarvolin::test {

namespace {

std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, '\t');) {
        fields.push_back(field);
    }
    return fields;
}

}  // namespace

std::vector<ExpectedFile> expectedFiles() {
    const auto tsv = std::filesystem::path(TARVOLIN_TEST_DATA) / "expected.tsv";
    std::ifstream in(tsv);
    EXPECT_TRUE(in) << "cannot read " << tsv;
    std::vector<ExpectedFile> files;
    std::vector<std::string> columns;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line.front() == '#') {
            continue;
        }
        const std::vector<std::string> fields = splitTabs(line);
        if (columns.empty()) {
            columns = fields;
            continue;
        }
        if (fields.size() != columns.size()) {
            ADD_FAILURE() << "expected.tsv: " << fields.size() << " fields in: " << line;
            continue;
        }
        const auto at = [&](const std::string& name) -> const std::string& {
            for (std::size_t i = 0; i < columns.size(); ++i) {
                if (columns[i] == name) {
                    return fields[i];
                }
            }
            throw std::runtime_error("expected.tsv has no column " + name);
        };
        ExpectedFile f;
        f.file = at("file");
        f.size = std::stoll(at("size"));
        f.layer = std::stoi(at("layer"));
        f.version = at("version");
        f.sampleRate = std::stoi(at("sample_rate"));
        f.channels = std::stoi(at("channels"));
        f.framesFfprobe = std::stoll(at("frames_ffprobe"));
        f.framesMpg123 = std::stoll(at("frames_mpg123"));
        f.audioFirst = std::stoll(at("audio_first"));
        f.audioLast = std::stoll(at("audio_last"));
        f.vbrTag = at("vbr_tag");
        f.vbrTagOffset = std::stoll(at("vbr_tag_offset"));
        f.id3v2 = at("id3v2") == "1";
        f.id3v1 = at("id3v1") == "1";
        files.push_back(f);
    }
    EXPECT_FALSE(files.empty()) << tsv << " lists no files";
    return files;
}

}  // namespace tarvolin::test

#pragma once

#include <QString>

#include <filesystem>

#include "core/mp3_file.h"

namespace tarvolin::ui {

// The name of a file without its directory.
QString fileNameOnly(const QString& path);

// The line of join-list entry k (from 1): "3. song.mp3 - 128".
QString joinLineText(int k, const core::Mp3FileRecord& record);

// A file path as Qt text and back, without losing non-ASCII names.
QString toQString(const std::filesystem::path& path);
std::filesystem::path toPath(const QString& path);

// Engine texts (UTF-8) as Qt text.
QString fromUtf8(std::string_view text);

}  // namespace tarvolin::ui

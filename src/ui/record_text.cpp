/*
 * Converts engine records, paths and UTF-8 texts into Qt strings and back. Paths pass as the
 * native byte string through QFile's encodeName and decodeName, so a name makes the same round
 * trip in both directions.
 */
#include "ui/record_text.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

namespace tarvolin::ui {

QString fileNameOnly(const QString& path) {
    return QFileInfo(path).fileName();
}

QString joinLineText(int k, const core::Mp3FileRecord& record) {
    return QString::number(k) + QStringLiteral(". ") + fileNameOnly(toQString(record.path)) +
           QStringLiteral(" - ") + QString::fromStdString(record.bitRateText);
}

// Binding native() to a std::string requires a platform whose paths are byte strings.
QString toQString(const std::filesystem::path& path) {
    const std::string& native = path.native();
    return QFile::decodeName(QByteArray(native.data(), static_cast<qsizetype>(native.size())));
}

std::filesystem::path toPath(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    return std::filesystem::path(std::string(native.constData(), native.size()));
}

QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace tarvolin::ui

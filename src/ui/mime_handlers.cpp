/*
 * Answers desktopHasHandler on freedesktop systems by reading association files as plain text. It
 * checks the listed sections of each mimeapps.list, then each mimeinfo.cache, then the MimeType
 * line of each installed .desktop entry, and stops at the first match. The type to look for is
 * widened with its canonical name and aliases from QMimeDatabase. On other systems, and inside a
 * Flatpak sandbox, the answer is true without reading anything.
 */
#include "ui/mime_handlers.h"

#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QStringList>
#include <QTextStream>

namespace tarvolin::ui {
namespace {

// Whether a list of types such as "audio/mpeg;audio/x-mp3;" or "audio/*" takes one of types.
bool listsType(const QString& list, const QStringList& types) {
    for (const QString& entry : list.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString type = entry.trimmed();
        for (const QString& wanted : types) {
            if (type == wanted ||
                (type.endsWith(QLatin1String("/*")) && wanted.startsWith(type.chopped(1)))) {
                return true;
            }
        }
    }
    return false;
}

// Lines "type=program.desktop;" of file, in the sections named (all when sections is empty).
bool fileAssociates(const QString& path, const QStringList& sections, const QStringList& types) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return false;
    }
    QTextStream in(&file);
    bool inSection = sections.isEmpty();
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // A header outside sections switches matching off until a listed one comes, so lines
            // under [Removed Associations] never count.
            inSection = sections.isEmpty() || sections.contains(line);
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // equals > 0 skips lines that begin with '='. A key with an empty value names no program,
        // so it does not count.
        if (inSection && equals > 0 && !line.mid(equals + 1).trimmed().isEmpty() &&
            listsType(line.left(equals), types)) {
            return true;
        }
    }
    return false;
}

// An installed .desktop entry whose MimeType line lists one of types.
bool entryTakes(const QString& path, const QStringList& types) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return false;
    }
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1String("MimeType="))) {
            // Only the first MimeType line is read, and its answer stands. The 9 is the length of
            // "MimeType=".
            return listsType(line.mid(9), types);
        }
    }
    return false;
}

bool xdgHasHandler(const QStringList& types) {
    // Only these two sections of mimeapps.list name programs for a type.
    const QStringList chosen = {QStringLiteral("[Default Applications]"),
                                QStringLiteral("[Added Associations]")};
    QStringList lists;
    // Config directories are searched before application directories, each in QStandardPaths
    // order.
    for (const QString& dir :
         QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation)) {
        lists << dir + QStringLiteral("/mimeapps.list");
    }
    const QStringList appDirs =
        QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    for (const QString& dir : appDirs) {
        lists << dir + QStringLiteral("/mimeapps.list");
    }
    for (const QString& list : lists) {
        if (fileAssociates(list, chosen, types)) {
            return true;
        }
    }
    for (const QString& dir : appDirs) {
        if (fileAssociates(dir + QStringLiteral("/mimeinfo.cache"), {}, types)) {
            return true;
        }
    }
    // Entries installed without their cache being rebuilt still count.
    for (const QString& dir : appDirs) {
        for (const QString& name :
             QDir(dir).entryList({QStringLiteral("*.desktop")}, QDir::Files)) {
            if (entryTakes(dir + QLatin1Char('/') + name, types)) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

bool desktopHasHandler(const QString& mimeType) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS) && !defined(Q_OS_ANDROID)
    // This file exists at the root only inside a Flatpak sandbox.
    if (QFile::exists(QStringLiteral("/.flatpak-info"))) {
        return true;  // the portal chooses, outside the sandbox
    }
    QStringList types{mimeType};
    const QMimeType type = QMimeDatabase().mimeTypeForName(mimeType);
    if (type.isValid()) {
        // Adding the aliases lets an association written under an alias still count.
        types << type.name() << type.aliases();
    }
    return xdgHasHandler(types);
#else
    (void)mimeType;
    return true;
#endif
}

}  // namespace tarvolin::ui

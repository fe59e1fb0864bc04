#pragma once

#include <QString>

namespace tarvolin::ui {

// Whether the desktop names a program for files of mimeType (or one of its aliases): the
// freedesktop.org associations in mimeapps.list, mimeinfo.cache and the MimeType lines of the
// installed .desktop entries. Opening a document hands it to a launcher that reports success
// even when no program takes it, so this is asked first. Where the desktop keeps no such lists
// (other systems, a sandbox with a portal) the answer is true and the launcher decides.
bool desktopHasHandler(const QString& mimeType);

}  // namespace tarvolin::ui

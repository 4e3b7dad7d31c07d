// A folder held open while a phase works in it. Others on the share may replace a folder of the
// root by a link at any moment, and a phase that writes, renames or deletes by path would then
// reach through it. A handle that lists the folder and shares no deletion keeps Windows, and every
// SMB server, from renaming or removing the folder for as long as it is open, so a folder found
// plain when taken stays the folder the phase works in. The handle is opened on the entry itself,
// never through a link, so taking it is the look that tells what the entry is.
#pragma once

#include "platform/win32.h"

#include <QString>

class FolderHold
{
public:
    enum class Entry {
        Folder,  // a plain folder, held now
        Link,    // a link itself (to a folder or a file); not held
        File,    // not held
        Missing, // nothing of this name, or a folder on its way is missing
        Unknown, // could not be opened for another reason (no right to list it, a share that
                 // refuses): the caller looks another way and goes on unheld
    };

    FolderHold() = default;
    ~FolderHold() { close(); }
    FolderHold(FolderHold &&other) noexcept;
    FolderHold &operator=(FolderHold &&other) noexcept;
    FolderHold(const FolderHold &) = delete;
    FolderHold &operator=(const FolderHold &) = delete;

    // Any folder held before is let go first, unchecked. A final '\' of path is left out.
    Entry take(const QString &path);
    bool isHeld() const { return m_handle != INVALID_HANDLE_VALUE; }
    const QString &path() const { return m_path; }

    // Lets the folder go, and tells whether its path still leads to a plain folder, not a link: a
    // host that does not keep to the hold may have let the folder be replaced. True when nothing
    // was held.
    bool release();
    // Lets it go without a look.
    void close();

private:
    HANDLE m_handle = INVALID_HANDLE_VALUE;
    QString m_path;
};

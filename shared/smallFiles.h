// Small files that the engine writes whole, for the farm's administrators and for the farm server,
// and the server's answer that it reads. None of these calls follows a link of the file's name,
// which may lead anywhere on the farm. A file server may take written data and fail to store it
// later, which the close does not report: every written file is flushed before its handle closes,
// and a flush that fails is a failed write.
#pragma once

#include "platform/win32.h"

#include <QByteArray>
#include <QString>

namespace zqFileOperations {

// Makes path anew with bytes as its whole content. An entry that already bears the name, a link
// among them, is left as it is (ERROR_FILE_EXISTS). A file that was not written whole is deleted
// again. False, with the last error of the call that failed, when the file was not written whole.
bool writeNewFile(const QString &path, const QByteArray &bytes);

// writeNewFile for a file that the farm's accounts must be able to take over: the new file gets
// full access (setFullAccess) through the handle that writes it, before anything else can take its
// name; set by the name, it could reach whatever a link put there meanwhile leads to. A share that
// lets no rights be set on the new file gets it with the rights it inherits: the rights are a
// courtesy to the server, the command is what counts. Whether they were set is not told.
bool writeNewFileWithFullAccess(const QString &path, const QByteArray &bytes);

// writeNewFile's store step, for a file that the caller has just made new at path and opened to
// write: bytes are written, stored and the handle closed; a file not written whole is deleted
// again. False, with the last error of the call that failed, when the file was not written whole.
bool storeNewFile(HANDLE file, const QString &path, const QByteArray &bytes);

// Appends bytes to the file path, which is made when missing; a link of the name is refused
// (ERROR_ACCESS_DENIED). A file that this call made and could not fill is deleted again; one that
// was there keeps what it had and whatever part of bytes went in. False, with the last error of
// the call that failed, when bytes were not stored whole.
bool appendToFile(const QString &path, const QByteArray &bytes);

// The whole content of the file path; a link of the name is refused (ERROR_ACCESS_DENIED). Others
// may read, write, replace or delete the file meanwhile. A file of more than longest bytes is
// refused (ERROR_FILE_TOO_LARGE) as soon as a read shows it: it is never held whole.
bool readFileItself(const QString &path, QByteArray *bytes, int longest);

} // namespace zqFileOperations

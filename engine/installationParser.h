// The text rules of an installation's own files, "sub\version.info" and "lx__zqControl.sh", apart
// from the files they come from. They take any bytes at all and always answer.
#pragma once

#include <QByteArray>
#include <QString>

// The installed version from the bytes of "version.info" (only the first line counts), release
// candidates shown as the release before them.
QString parseInstalledVersion(const QByteArray &bytes);

// "9.1.26rc" gives "9.1.25  [9.1.26 Release Candidate]"; a version that is no release candidate,
// or one without a release before it, comes back as given.
QString releaseCandidateVersion(const QString &version);

// One line of the Linux control script: true and the assigned root when the line sets ZQ_ROOT.
bool shRootOfLine(const QByteArray &line, QString *value);

// The root that the last assignment of the whole script sets; empty when none does.
QString parseShRoot(const QByteArray &bytes);

// The first line of "sub\version.info": the installed version, release candidates shown as the
// release before them.
#include "engine/installationParser.h"
#include "fuzzRule.h"

namespace {

const QString candidateMark = QStringLiteral(" Release Candidate]");

// A version is either given back as it is, or as a release before it with the candidate named.
void requireCandidateRule(const QString &version)
{
    const QString shown = releaseCandidateVersion(version);
    if (shown == version)
        return;
    requireRule(version.endsWith(QLatin1String("rc"), Qt::CaseInsensitive),
                "only a release candidate is re-formatted");
    const QString candidate = version.chopped(2);
    requireRule(shown.endsWith(QStringLiteral("  [") + candidate + candidateMark),
                "a re-formatted version names its candidate");
    requireRule(shown.size() > candidate.size() + candidateMark.size() + 3,
                "a re-formatted version names the release before it");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzInput(data, size);
    const QString version = parseInstalledVersion(bytes);

    requireRule(!version.contains(QLatin1Char('\n')), "the version is one line");
    requireRule(!version.contains(QChar(0)), "the line ends at its first NUL byte");
    const int lineEnd = bytes.indexOf('\n');
    if (lineEnd < 0)
        requireRule(parseInstalledVersion(bytes + "\n9.9.9rc\n") == version,
                    "only the first line counts");
    else
        requireRule(parseInstalledVersion(bytes.left(lineEnd)) == version,
                    "only the first line counts");

    requireCandidateRule(QString::fromUtf8(bytes).trimmed());
    return 0;
}

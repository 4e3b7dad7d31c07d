// "UpdateInfo_envPlugins.txt", the submission plug-ins that are not announced as updated.
#include "engine/packageListParser.h"
#include "fuzzRule.h"

// The function only returns 0: a broken rule aborts inside requireRule instead, so libFuzzer keeps
// the input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzInput(data, size);
    const QStringList patterns = parseEnvPluginPatterns(bytes);

    // bytes.count('\n') + 1 is the number of lines the input splits into: "a\nb" has one line end
    // and may give at most two patterns, and an empty input at most one.
    requireRule(patterns.size() <= bytes.count('\n') + 1, "at most one pattern a line");
    for (const QString &pattern : patterns) {
        requireRule(!pattern.isEmpty(), "blank lines give no pattern");
        requireRule(pattern == pattern.trimmed(), "patterns are trimmed");
        requireRule(!pattern.startsWith(QLatin1Char('#')), "comment lines give no pattern");
        requireRule(!pattern.contains(QChar(0)), "a line ends at its first NUL byte");
        requireRule(!pattern.contains(QLatin1Char('\n')), "a pattern holds no line end");
    }

    QString single;
    // The same bytes also go to the single-line reader, and its text is checked only when it
    // reports a pattern.
    const bool isPattern = envPluginPatternOfLine(bytes, &single);
    requireRule(!isPattern || (!single.isEmpty() && !single.startsWith(QLatin1Char('#'))),
                "one line's pattern is neither blank nor a comment");
    return 0;
}

// "zqs_mac.dat", the files allowed inside Mac application bundles.
#include "engine/packageListParser.h"
#include "fuzzRule.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzInput(data, size);
    const QList<QByteArray> names = parseMacFileList(bytes);

    // Unlike the plug-in list, blank lines count here too: "a\n\nb" has two line ends and must
    // give three names, and an empty input must give one.
    requireRule(names.size() == bytes.count('\n') + 1, "one name per line end, and one more");
    for (const QByteArray &name : names) {
        requireRule(name == name.trimmed(), "names are trimmed");
        requireRule(!name.contains('\n'), "a name holds no line end");
    }
    return 0;
}

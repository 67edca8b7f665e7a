// Arbitrary bytes as setup.xml, through GenericDS: the language and version type as the start-up reads them.
#include "FuzzDeepNest.h"
#include "FuzzExpect.h"
#include "FuzzInputFile.h"

#include <quillon/GenericDS.h>

namespace {
const FuzzInputFile &input()
{
    static const FuzzInputFile file(QStringLiteral("setup.xml"));
    return file;
}

} // namespace

// Once per run, at full size: the file is not read at all.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    const QByteArray nest = fuzzBadByteDeepNest("<Setup><Language>1</Language><Note>\xff</Note>", "</Setup>");
    quillui::GenericDS root;
    fuzzExpect(!root.loadXML(input().write(nest)));
    fuzzExpect(root.isNull());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    quillui::GenericDS root;
    if (!root.loadXML(input().write(data, size))) {
        fuzzExpect(root.isNull() && root.GetChildByName(QStringLiteral("Language")).isNull());
        return 0;
    }
    fuzzExpect(!root.name().isEmpty());
    bool ok = false;
    root.GetChildByName(QStringLiteral("Language")).GetValue().trimmed().toInt(&ok);
    root.GetChildByName(QStringLiteral("VersionType")).GetValue().trimmed().toInt(&ok);
    // A missing element is a null handle whose operations do nothing.
    quillui::GenericDS missing = root.GetChildByName(QStringLiteral("NoSuchElement"));
    fuzzExpect(missing.isNull() == !root.hasChild(QStringLiteral("NoSuchElement")));
    return 0;
}

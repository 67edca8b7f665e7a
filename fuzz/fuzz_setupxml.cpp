// Arbitrary bytes as setup.xml, through GenericDS: the language and version type as the start-up reads them.
#include "FuzzInputFile.h"

#include <quillon/GenericDS.h>

#include <cstdlib>

namespace {
const FuzzInputFile &input()
{
    static const FuzzInputFile file(QStringLiteral("setup.xml"));
    return file;
}

void expect(bool condition)
{
    if (!condition)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    quillui::GenericDS root;
    if (!root.loadXML(input().write(data, size))) {
        expect(root.isNull() && root.GetChildByName(QStringLiteral("Language")).isNull());
        return 0;
    }
    expect(!root.name().isEmpty());
    bool ok = false;
    root.GetChildByName(QStringLiteral("Language")).GetValue().trimmed().toInt(&ok);
    root.GetChildByName(QStringLiteral("VersionType")).GetValue().trimmed().toInt(&ok);
    // A missing element is a null handle whose operations do nothing.
    quillui::GenericDS missing = root.GetChildByName(QStringLiteral("NoSuchElement"));
    expect(missing.isNull() == !root.hasChild(QStringLiteral("NoSuchElement")));
    return 0;
}

// Arbitrary bytes as Upgrade.xml: read as the upgrade checker reads it, then rewritten as it does when "No Prompt"
// changes. Reading must never crash, and the rewrite must keep every other setting readable as it was.
#include "FuzzDeepNest.h"
#include "FuzzExpect.h"
#include "FuzzInputFile.h"

#include "UpgradeSettings.h"

#include <quillon/GenericDS.h>

#include <QFile>

namespace {
const FuzzInputFile &input()
{
    static const FuzzInputFile file(QStringLiteral("Upgrade.xml"));
    return file;
}

QString entry(const quillui::GenericDS &root, const QString &name)
{
    return root.GetChildByName(name).GetChildByName(QStringLiteral("Value")).GetValue();
}
} // namespace

// Once per run, at full size: the file is not read at all, so the settings are the defaults.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    const QByteArray nest = fuzzBadByteDeepNest(
        "<Upgrade><ServerAddressEn><Value>\xff</Value></ServerAddressEn><Prompt><Value>0</Value></Prompt>",
        "</Upgrade>");
    quillui::GenericDS root;
    fuzzExpect(!root.loadXML(input().write(nest)));
    fuzzExpect(UpgradeSettings::serverAddress(root, 0).isEmpty() && !UpgradeSettings::noPrompt(root));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString path = input().write(data, size);
    quillui::GenericDS root;
    if (!root.loadXML(path)) {
        fuzzExpect(root.isNull());
        fuzzExpect(UpgradeSettings::serverAddress(root, 0).isEmpty());
        return 0;
    }
    const QString english = UpgradeSettings::serverAddress(root, 0);
    const QString chinese = UpgradeSettings::serverAddress(root, 1);
    fuzzExpect(UpgradeSettings::serverAddress(root, 2).isEmpty());
    const bool noPrompt = UpgradeSettings::noPrompt(root);
    const QString key = entry(root, QStringLiteral("UpdatePublicKey"));

    quillui::GenericDS value = root.GetChildByName(QStringLiteral("Prompt")).GetChildByName(QStringLiteral("Value"));
    if (value.isNull())
        return 0;
    value.SetValue(noPrompt ? QStringLiteral("1") : QStringLiteral("0"));
    // Saved over the file it came from, as the checker does.
    if (!root.SaveXML(path)) {
        // A refused save leaves the file exactly as it was.
        QFile file(path);
        fuzzExpect(file.open(QIODevice::ReadOnly));
        fuzzExpect(file.readAll() == QByteArray(reinterpret_cast<const char *>(data), static_cast<int>(size)));
        return 0;
    }

    quillui::GenericDS again;
    fuzzExpect(again.loadXML(path));
    fuzzExpect(UpgradeSettings::serverAddress(again, 0) == english);
    fuzzExpect(UpgradeSettings::serverAddress(again, 1) == chinese);
    fuzzExpect(entry(again, QStringLiteral("UpdatePublicKey")) == key);
    return 0;
}

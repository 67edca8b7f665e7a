// Arbitrary bytes as "AppConfig.xml": the description reader must never crash, and what it hands on must keep
// the promises the removal relies on.
#include "FuzzDeepNest.h"
#include "FuzzExpect.h"
#include "FuzzInputFile.h"

#include "AppConfig.h"
#include "SafeRemoval.h"
#include "XmlNode.h"

#include <QDir>

namespace {
const FuzzInputFile &input()
{
    static const FuzzInputFile file(QStringLiteral("AppConfig.xml"));
    return file;
}

bool endsWith(const std::string &text, const std::string &tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// A shortcut name the guard lets through names a file directly inside the folder, never elsewhere.
void checkShortcutName(const QString &name)
{
    if (!appinstaller::SafeRemoval::isPlainName(name))
        return;
    const QString folder = QStringLiteral("/sandbox/Desktop");
    const QString target = QDir::cleanPath(folder + QLatin1Char('/') + name + QStringLiteral(".lnk"));
    fuzzExpect(target.startsWith(folder + QLatin1Char('/')));
    fuzzExpect(target.indexOf(QLatin1Char('/'), folder.size() + 1) < 0);
}
} // namespace

// Once per run, at full size: the nest is refused for its depth, so the GUID ahead of it is not taken either.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    const QByteArray nest = fuzzBadByteDeepNest("<r><GUID>{A}</GUID><CompanyName>\xff</CompanyName>", "</r>");
    const AppConfig config(input().write(nest));
    fuzzExpect(config.guid().empty() && config.softwareNameEN() == "Lumaset");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString path = input().write(data, size);

    const AppConfig config(path);
    // The file exists, so the defaults apply: a name, and an install path that ends with it.
    fuzzExpect(!config.softwareNameEN().empty());
    fuzzExpect(endsWith(config.installPath(), config.softwareNameEN()));
    checkShortcutName(QString::fromStdString(config.softwareNameEN()));
    checkShortcutName(QString::fromLocal8Bit(config.softwareNameCH().c_str()));
    for (const AppConfig::Component &component : config.components())
        checkShortcutName(component.name);

    XmlNode root;
    fuzzExpect(root.load(path));
    const int count = root.childCount();
    for (int i = 0; i < count && i < 64; ++i) {
        const XmlNode child = root.childAt(i);
        fuzzExpect(!child.isNull());
        child.text();
        child.child(QStringLiteral("Name")).text();
    }
    fuzzExpect(root.childAt(count).isNull());
    return 0;
}

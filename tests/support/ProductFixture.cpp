/*
 * Joins escaped elements into the AppConfig text in a fixed order, and takes the key path from
 * RegistryHelper rather than spelling it out here.
 */
#include "ProductFixture.h"

#include "RegistryHelper.h"

namespace {
QString element(const char *name, const QString &text)
{
    // Both values go into a single arg call, so a text that itself contains "%1" is not
    // substituted a second time.
    return QStringLiteral("<%1>%2</%1>").arg(QLatin1String(name), text.toHtmlEscaped());
}
} // namespace

QByteArray ProductFixture::appConfigXml(const Description &description)
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<AppConfig>");
    xml += element("GUID", description.guid);
    if (!description.version.isEmpty())
        xml += element("Version", description.version);
    xml += element("SoftwareNameEN", description.nameEN) + element("SoftwareNameCH", description.nameCH)
           + element("ProgramName", description.programName);
    if (!description.installPath.isEmpty())
        xml += element("InstallPath", description.installPath);
    return (xml + QStringLiteral("</AppConfig>\n")).toUtf8();
}

QString ProductFixture::registrationKey(const QString &guid)
{
    return QString::fromStdString(RegistryHelper::keyPath(guid.toStdString()));
}

#pragma once
// The product as an installer describes it: the AppConfig.xml beside the uninstaller and the uninstall
// registration's key.

#include <QByteArray>
#include <QString>

class ProductFixture final
{
public:
    ProductFixture() = delete;

    struct Description
    {
        QString guid;
        QString nameEN = QStringLiteral("Corvane");
        QString nameCH = QStringLiteral("设备工具");
        QString programName = QStringLiteral("Corvane");
        // Left out of the file when empty, as most installations do.
        QString installPath;
        QString version;
    };

    // The description as UTF-8 XML, every text escaped.
    static QByteArray appConfigXml(const Description &description);
    // The registration key for guid under the Uninstall root this machine's architecture selects.
    static QString registrationKey(const QString &guid);
};

#include "UpgradeVersion.h"

#include <QRegularExpression>

std::string UpgradeVersion::fromVersionText(const QString &versionText)
{
    QString text = versionText;
    text.remove(QLatin1Char(' '));
    // \d is every decimal digit (Unicode category Nd), as in QRegExp; without Unicode properties PCRE reads
    // it as ASCII only.
    static const QRegularExpression marker(QStringLiteral("v[(\\d+)]"), QRegularExpression::UseUnicodePropertiesOption);
    const int start = text.indexOf(marker);
    // Without a match (start -1) the whole text remains.
    text = text.right(text.length() - start);
    const int build = text.indexOf(QLatin1String("build"), 0, Qt::CaseInsensitive);
    const int length = build - 1;
    return text.mid(1, length < 0 ? -1 : length).toUtf8().toStdString();
}

#include "Application.h"

#include <orvix/OrvixResource.h>
#include "UiLog.h"

#include <QDir>
#include <QLocale>
#include <QTranslator>

namespace appinstaller {

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
{
    installTranslations(Orvix::GetTargetPath() + QStringLiteral("translations/"));
}

Application::~Application() = default;

QString Application::translationPattern(const QLocale &locale)
{
    return locale.language() == QLocale::Chinese ? QStringLiteral("*_zh.qm") : QStringLiteral("*_en.qm");
}

QList<QTranslator *> Application::installTranslations(const QString &folder)
{
    QList<QTranslator *> installed;
    const QDir dir(folder);
    const QStringList names = dir.entryList(QStringList{translationPattern(QLocale())}, QDir::NoFilter, QDir::NoSort);
    if (names.isEmpty())
        qCDebug(lcUninstallerUi) << "no translations in" << QDir::toNativeSeparators(folder);
    for (const QString &name : names) {
        // Owned by the application object, so that the translators go with it at exit.
        auto *translator = new QTranslator(QCoreApplication::instance());
        // Empty, not null: a null delimiter or suffix would let Qt try other file names than the listed one.
        const QString none(QLatin1String(""));
        if (!translator->load(name, folder, none, none))
            qCWarning(lcUninstallerUi) << "cannot load translation" << QDir::toNativeSeparators(dir.filePath(name));
        QCoreApplication::installTranslator(translator);
        installed.append(translator);
    }
    return installed;
}

void Application::onQuit() { }

} // namespace appinstaller

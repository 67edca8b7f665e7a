#pragma once
// The uninstaller's application object: a QApplication that installs the translations for the system language.

#include <QApplication>
#include <QList>
#include <QString>

class QLocale;
class QTranslator;

namespace appinstaller {

class Application final : public QApplication
{
    Q_OBJECT

public:
    Application(int &argc, char **argv);
    ~Application() override;

    // "*_zh.qm" for any Chinese locale, whatever its script or country; "*_en.qm" for every other language.
    static QString translationPattern(const QLocale &locale);
    // Loads and installs every file of folder that matches the default locale's pattern, in listing order.
    // The translators belong to the application object and stay installed; they are returned for tests.
    static QList<QTranslator *> installTranslations(const QString &folder);

public slots:
    // Part of the class's published interface; nothing connects to it and it does nothing.
    void onQuit();
};

} // namespace appinstaller

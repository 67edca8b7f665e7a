/*
 * Checks which translation files are installed for a locale, which texts belong to each start-up
 * refusal, and whether the shipped translations cover the listed keys. The first group sets the
 * default locale, copies fixture files into a temporary folder, calls
 * Application::installTranslations and then looks texts up through the running application.
 * Installed translators and the default locale are process-wide, so cleanup() undoes both before
 * the next row. The shipped files are queried directly and never installed.
 */
#include "Application.h"
#include "StartUpNotice.h"

#include "TestPaths.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <algorithm>

class tst_UninstallerApp : public QObject
{
    Q_OBJECT

private:
    // Holds the translators that installTranslations returned, which cleanup() removes and
    // deletes. A test has to store its result here; kept in a local list, the translators would
    // stay active and change the lookups of later rows.
    QList<QTranslator *> m_installed;

    // A translations folder holding the fixture files named in names.
    static bool fill(const QTemporaryDir &dir, const QStringList &names)
    {
        // QFile::copy does not overwrite, so a name given twice makes fill() fail, as does a
        // fixture that is missing.
        for (const QString &name : names) {
            if (!QFile::copy(QStringLiteral(FIXTURE_QM_DIR "/") + name, dir.filePath(name)))
                return false;
        }
        return true;
    }

    // Goes through the whole chain of installed translators. When none knows the key, the key
    // itself comes back, so "Greeting" as a result means that no translation was found.
    static QString text(const char *key) { return QCoreApplication::translate("QObject", key); }

private slots:
    // QtTest calls this after every test function and every data row, also when a check failed and
    // the function returned early.
    void cleanup()
    {
        for (QTranslator *translator : qAsConst(m_installed)) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
        m_installed.clear();
        QLocale::setDefault(QLocale::c());
    }

    // The Chinese locales, whatever their script or region, expect the zh file, and the others
    // expect the en file. Japanese belongs to the second group although first_ja.qm lies in the
    // same folder.
    void languagePicksFiles_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("greeting");
        QTest::newRow("Chinese, China") << "zh_CN"
                                        << "你好";
        QTest::newRow("Chinese, Taiwan") << "zh_TW"
                                         << "你好";
        QTest::newRow("Chinese, traditional script, Hong Kong") << "zh_Hant_HK"
                                                                << "你好";
        QTest::newRow("Chinese, Singapore") << "zh_SG"
                                            << "你好";
        QTest::newRow("Japanese") << "ja_JP"
                                  << "Hello";
        QTest::newRow("English") << "en_US"
                                 << "Hello";
        QTest::newRow("German") << "de_DE"
                                << "Hello";
    }
    void languagePicksFiles()
    {
        QFETCH(QString, locale);
        QFETCH(QString, greeting);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(
            fill(dir, {QStringLiteral("first_zh.qm"), QStringLiteral("first_en.qm"), QStringLiteral("first_ja.qm")}));
        // The default locale has to be in place before the call, because the choice of files is
        // expected to follow it.
        QLocale::setDefault(QLocale(locale));
        m_installed = appinstaller::Application::installTranslations(dir.path() + QLatin1Char('/'));
        // Three files are in the folder, so a size of 1 also shows that the two for other
        // languages were left out.
        QCOMPARE(m_installed.size(), 1);
        QCOMPARE(text("Greeting"), greeting);
    }

    void twoMatchingFilesAreInstalledInListingOrder()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(
            fill(dir, {QStringLiteral("first_zh.qm"), QStringLiteral("second_zh.qm"), QStringLiteral("first_en.qm")}));
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
        const QString folder = dir.path() + QLatin1Char('/');
        // The order of an unsorted listing is up to the file system and cannot be written down as
        // an expected value. The test takes its own listing of the same folder and compares the
        // installed order with that.
        const QStringList listing = QDir(folder).entryList({QStringLiteral("*_zh.qm")}, QDir::NoFilter, QDir::NoSort);
        QCOMPARE(listing.size(), 2);

        m_installed = appinstaller::Application::installTranslations(folder);
        QCOMPARE(m_installed.size(), 2);
        // If the listing is second_zh.qm, first_zh.qm, then item 1 is the first_ file. It was
        // installed last, so the lookup of "Shared" below must give "first"; the other order must
        // give "second".
        QCOMPARE(QFileInfo(m_installed.at(0)->filePath()).fileName(), listing.at(0));
        QCOMPARE(QFileInfo(m_installed.at(1)->filePath()).fileName(), listing.at(1));
        QCOMPARE(text("Greeting"), QStringLiteral("你好"));
        QCOMPARE(text("Farewell"), QStringLiteral("再见"));
        // The translator installed last is asked first.
        QCOMPARE(text("Shared"),
                 listing.at(1).startsWith(QLatin1String("first")) ? QStringLiteral("first") : QStringLiteral("second"));
    }

    void withoutTranslationsTheKeysShow_data()
    {
        QTest::addColumn<bool>("folderExists");
        QTest::newRow("no folder") << false;
        QTest::newRow("no matching file") << true;
    }
    void withoutTranslationsTheKeysShow()
    {
        QFETCH(bool, folderExists);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The only file present is for a language that is neither the locale's nor the fallback,
        // so nothing may be installed from it.
        QVERIFY(fill(dir, {QStringLiteral("first_ja.qm")}));
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // The false row names a subfolder that was never created; the true row uses the real
        // folder, here without a closing slash.
        const QString folder = folderExists ? dir.path() : dir.filePath(QStringLiteral("translations"));
        m_installed = appinstaller::Application::installTranslations(folder);
        QVERIFY(m_installed.isEmpty());
        QCOMPARE(text("TheClientIsRunningPrnptTrdtT"), QStringLiteral("TheClientIsRunningPrnptTrdtT"));
        QCOMPARE(text("Greeting"), QStringLiteral("Greeting"));
    }

    // Each refusal at start-up and what it shows: its warning, and the tip dialogs' standard texts before it.
    void startUpNotices_data()
    {
        QTest::addColumn<appinstaller::StartUpCheck::Refusal>("refusal");
        QTest::addColumn<QString>("warning"); // null: nothing is shown
        QTest::addColumn<int>("standardTexts");
        QTest::newRow("client running") << appinstaller::StartUpCheck::HostRunning
                                        << QStringLiteral("TheClientIsRunningPrnptTrdtT") << 7;
        QTest::newRow("not installed") << appinstaller::StartUpCheck::NotInstalled
                                       << QStringLiteral("ThisSoftwareIsNotCurmXqDCfI") << 1;
        QTest::newRow("description unreadable") << appinstaller::StartUpCheck::DescriptionUnreadable
                                                << QStringLiteral("TheDescriptionIsUnreadableVbQmXe") << 1;
        QTest::newRow("declined") << appinstaller::StartUpCheck::Declined << QString() << 1;
        QTest::newRow("no refusal") << appinstaller::StartUpCheck::NoRefusal << QString() << 1;
    }
    void startUpNotices()
    {
        QFETCH(appinstaller::StartUpCheck::Refusal, refusal);
        QFETCH(QString, warning);
        // The local text hides the test's own text() helper, so no translation lookup takes place
        // in this function.
        const QString text = appinstaller::StartUpNotice::text(refusal);
        QCOMPARE(text, warning);
        // Null and empty strings compare equal in Qt, so the check above would accept an empty
        // warning where none is expected. Comparing isNull() tells the two apart.
        QCOMPARE(text.isNull(), warning.isNull());
        const QList<QString> standard = appinstaller::StartUpNotice::constStrings(refusal);
        // QTEST compares with the "standardTexts" column of the current row: 7 for the running
        // client, 1 for the others.
        QTEST(standard.size(), "standardTexts");
        // The first text depends on the list's length: the list of 7 begins with "Confirm", the
        // list of 1 with "ConfirmAAA".
        QCOMPARE(standard.first(), standard.size() == 7 ? QStringLiteral("Confirm") : QStringLiteral("ConfirmAAA"));
    }

    // Every text the uninstaller shows has prose in both shipped languages.
    void shippedTranslationsCoverEveryKey_data()
    {
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("key");
        // A translator looks up context and key together, so a key used in several contexts needs
        // a row for each; "MainWindowUI" is listed under four. A new text in the program needs its
        // own row here to be covered.
        const char *const rows[][2] = {
            {"QObject", "TheClientIsRunningPrnptTrdtT"},
            {"QObject", "DetermineTheUninstalfYANYiIa"},
            {"QObject", "Confirm"},
            {"QObject", "Cancel"},
            {"QObject", "Close"},
            {"QObject", "Succeed"},
            {"QObject", "Error"},
            {"QObject", "Warn"},
            {"QObject", "Information"},
            {"QObject", "ConfirmAAA"},
            {"QObject", "ThisSoftwareIsNotCurmXqDCfI"},
            {"QObject", "TheDescriptionIsUnreadableVbQmXe"},
            {"appinstaller::UnInstallCompletedPage", "FolderNotFoundHqZsWcMe"},
            {"appinstaller::UnInstallCompletedPage", "FolderProtectedTxBnVqLe"},
            {"appinstaller::UnInstallCompletedPage", "FolderNoRightsKcWqPzFa"},
            {"appinstaller::UnInstallCompletedPage", "FolderReadOnlyDvMsYtRg"},
            {"QObject", "BeganToUnloadWkJrSaJaAq"},
            {"QObject", "DeleteShortcutULXVgdVTs"},
            {"QObject", "ClearTheRegistryeuyqTkYHjj"},
            {"QObject", "Uninstalled"},
            {"appinstaller::InstallingPage", "ConfirmUninstallOemAjtmnj"},
            {"InstallingUI", "UndoMerge"},
            {"InstallingUI", "MainWindowUI"},
            {"UnInstallCompletedUI", "Uninstalled"},
            {"UnInstallCompletedUI", "Completed"},
            {"UnInstallCompletedUI", "MainWindowUI"},
            {"MainWindowUI", "MainWindowUI"},
            {"UpperWidgeUI", "MainWindowUI"},
            {"appinstaller::CustomTitleWidget", "Corvane"},
        };
        // Context and key together name the row, which keeps rows with the same key apart, such as
        // "QObject / Uninstalled" and "UnInstallCompletedUI / Uninstalled".
        for (const auto &row : rows)
            QTest::addRow("%s / %s", row[0], row[1]) << QString::fromLatin1(row[0]) << QString::fromLatin1(row[1]);
    }
    void shippedTranslationsCoverEveryKey()
    {
        QFETCH(QString, context);
        QFETCH(QString, key);
        const QString folder = TestPaths::binFile(QStringLiteral("translations/"));
        // Asked directly, a translator returns an empty string for an unknown key.
        // QCoreApplication::translate would return the key instead and so hide the gap that the
        // two emptiness checks look for.
        QTranslator english, chinese;
        QVERIFY(english.load(QStringLiteral("uninstaller_en.qm"), folder));
        QVERIFY(chinese.load(QStringLiteral("uninstaller_zh.qm"), folder));
        // These arrays own the bytes that constData() points to, so they must live through both
        // lookups.
        const QByteArray c = context.toLatin1(), k = key.toLatin1();
        const QString en = english.translate(c.constData(), k.constData());
        const QString zh = chinese.translate(c.constData(), k.constData());
        QVERIFY2(!en.isEmpty(), "no English text");
        QVERIFY2(!zh.isEmpty(), "no Chinese text");
        // Equal texts would mean that one language's prose was copied into the other's file.
        QVERIFY(zh != en);
        // The Chinese prose is written in Chinese characters.
        QVERIFY(std::any_of(zh.cbegin(), zh.cend(), [](QChar ch) { return ch.script() == QChar::Script_Han; }));
    }
};

// Uses the program's own application class instead of the one QTEST_MAIN would create. It is built
// before the test object and so outlives it.
int main(int argc, char **argv)
{
    appinstaller::Application app(argc, argv);
    tst_UninstallerApp test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_uninstallerapp.moc"

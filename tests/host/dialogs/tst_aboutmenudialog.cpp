/*
 * Tests the about popup: its look, whether its texts fit, which manual or licence folder it opens,
 * the tips it shows on failure and its debug lines. ProgramFolder points the program at a prepared
 * folder, UrlCatcher takes the URLs the popup opens, and TipDialogAnswerer closes the modal tips,
 * which would otherwise block the test. Without a UrlCatcher the offscreen platform refuses the
 * URL, which is how the failure paths are reached. The tests of installed files use the folder
 * named by CORVANE_BIN_DIR instead.
 */
#include "AboutMenuDialog.h"

#include "MessageCatcher.h"
#include "TestFiles.h"
#include "TestPaths.h"
#include "TipDialogAnswerer.h"
#include "UrlCatcher.h"

#include <quillon/TargetPath.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QResource>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QUrl>

namespace {

// The tips' source texts. The tests that compare them install no translator, so the tips show them
// unchanged.
const QString kNotFound = QStringLiteral("No user manual found.");
const QString kOpenFailed = QStringLiteral("Open User's Manual fail.");
const QString kLicencesFailed = QStringLiteral("Open Open Source Software Licenses file directory failed.");

// The tests pick these by index: 0 and 1 are Chinese, 2 and 3 English; the first of each pair
// belongs to version type 0, the second to the other types. Another order would break the rows
// below.
const QStringList kManuals = {
    QStringLiteral("/Standard/Bp/Ch/Lumaset用户手册B.PDF"),
    QStringLiteral("/Standard/Nu/Ch/Lumaset工具N.PDF"),
    QStringLiteral("/Standard/Bp/En/Lumaset User Manual B.PDF"),
    QStringLiteral("/Standard/Nu/En/Lumaset User Manual N.PDF"),
};

// Makes a folder the program's folder for as long as it lives.
class ProgramFolder final
{
public:
    explicit ProgramFolder(const QString &path) { quillui::SetTargetPath(path); }
    // Puts in an empty path, not the earlier one, so one object must not live inside the scope of
    // another.
    ~ProgramFolder() { quillui::SetTargetPath(QString()); }
};

// A manual as the installer leaves it.
bool writeFile(const QString &path)
{
    return TestFiles::write(path, QByteArrayLiteral("%PDF-1.4\n"));
}

bool isOffscreen()
{
    return QGuiApplication::platformName() == QLatin1String("offscreen");
}

} // namespace

class tst_AboutMenuDialog final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs these slots in the order of their declaration, initTestCase() first. A slot
    // ending in _data is no test of its own: it fills the table of rows for the test whose name it
    // carries.
    void initTestCase();
    void builtAsAHiddenPopup();
    void usesThePluginsLogoAndStyle();
    void textsFitTheFixedPopup_data();
    void textsFitTheFixedPopup();
    void userManualByLanguageAndVersionType_data();
    void userManualByLanguageAndVersionType();
    void userManualFollowsTheHull();
    void userManualNotFound_data();
    void userManualNotFound();
    void userManualRefused();
    void installedManualsAreFound_data();
    void installedManualsAreFound();
    void installedLicenceFolderHoldsTheTexts_data();
    void installedLicenceFolderHoldsTheTexts();
    void licenceFolder_data();
    void licenceFolder();
    void checkUpdateButtonRelays();
    void hidesWhenAnotherWindowIsActivated();
    void debugOutputIsQuietUnlessSwitchedOn();

private:
    QTemporaryDir m_dir;
};

void tst_AboutMenuDialog::initTestCase()
{
    // A failure in here stops the run: Qt Test then skips the other tests, which would only fail
    // for the same reason.
    QVERIFY(m_dir.isValid());
    QVERIFY2(isOffscreen(), "the refusals below rely on the offscreen platform opening no URL");
}

void tst_AboutMenuDialog::builtAsAHiddenPopup()
{
    QWidget mainWindow;
    AboutMenuDialog about(&mainWindow);
    about.setName(QStringLiteral("Corvane"));
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));

    QCOMPARE(about.objectName(), QStringLiteral("AboutMenuDialog"));
    // The popup has a parent and must still be a window of its own, not a child drawn inside the
    // main window.
    QVERIFY(about.isWindow());
    QCOMPARE(about.windowType(), Qt::Dialog);
    QVERIFY(about.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(about.testAttribute(Qt::WA_TranslucentBackground));

    // Nothing has called setVersion() yet, so this is the text the popup brings along itself.
    QCOMPARE(about.version(), QStringLiteral("v3.1.2.50buildDZP20211123006"));
    // What the label shows, apart from where it may break its line.
    QCOMPARE(about.findChild<QLabel *>(QStringLiteral("versionLabel"))->text().remove(QChar(0x200B)), about.version());
    QCOMPARE(about.findChild<QLabel *>(QStringLiteral("nameLabel"))->text(), QStringLiteral("Corvane"));
    about.setVersion(QStringLiteral("v9.9build"));
    QCOMPARE(about.version(), QStringLiteral("v9.9build"));

    // isVisible() is true only inside a shown window, so these three checks mean something only
    // after show() above.
    QVERIFY(!about.findChild<QPushButton *>(QStringLiteral("userManualBtn"))->isVisible());
    QVERIFY(!about.findChild<QPushButton *>(QStringLiteral("checkUpdateBtn"))->isVisible());
    QVERIFY(about.findChild<QPushButton *>(QStringLiteral("openSourceBtn"))->isVisible());

    // No plug-in resources here: no logo (and no placeholder text), no style sheet.
    auto *icon = about.findChild<QLabel *>(QStringLiteral("iconLabel"));
    QVERIFY(icon->pixmap(Qt::ReturnByValue).isNull());
    QVERIFY(icon->text().isEmpty());
    // The label keeps its place even without a logo, so the texts beside it do not move.
    QCOMPARE(icon->size(), QSize(96, 96));
    QVERIFY(about.styleSheet().isEmpty());
}

void tst_AboutMenuDialog::usesThePluginsLogoAndStyle()
{
    const QString rcc = QStringLiteral(CORVANE_PLUGIN_RESOURCES);
    // The resources must be registered before the popup is built, because the test gives it no
    // later occasion to load them.
    QVERIFY2(QResource::registerResource(rcc), qPrintable(rcc));

    AboutMenuDialog about;
    const QPixmap logo = about.findChild<QLabel *>(QStringLiteral("iconLabel"))->pixmap(Qt::ReturnByValue);
    const QString styleSheet = about.styleSheet();
    // The logo and the style are copied out first, and the resources go before the comparisons: a
    // failing comparison leaves the function at once and would leave them registered for the tests
    // that expect none.
    QResource::unregisterResource(rcc);

    QCOMPARE(logo.size(), QSize(96, 48)); // 192 x 96, scaled to a width of 96
    QVERIFY2(styleSheet.contains(QLatin1String("#123456")), qPrintable(styleSheet));
}

// The main window fixes the popup at 312 x 154: with the sample plug-in's style every text shows whole, inside the
// popup, in both languages.
void tst_AboutMenuDialog::textsFitTheFixedPopup_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << QStringLiteral("en");
    QTest::newRow("Chinese") << QStringLiteral("zh");
}

void tst_AboutMenuDialog::textsFitTheFixedPopup()
{
    QFETCH(QString, language);
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral("LumasetTool_%1.qm").arg(language),
                            TestPaths::binFile(QStringLiteral("translations/"))));
    // Installed before the popup is built, so that the texts set during its construction are
    // already translated.
    QCoreApplication::installTranslator(&translator);
    // The check macros return from the function on failure, so only a guard takes the translator
    // out on each path. It is declared after the translator and therefore runs while that still
    // exists.
    const auto uninstall = qScopeGuard([&translator] { QCoreApplication::removeTranslator(&translator); });
    QFile sampleStyle(QStringLiteral(CORVANE_SAMPLE_STYLE));
    QVERIFY(sampleStyle.open(QIODevice::ReadOnly));

    QWidget mainWindow;
    AboutMenuDialog about(&mainWindow);
    about.setStyleSheet(QString::fromUtf8(sampleStyle.readAll()));
    about.setName(QStringLiteral("Corvane"));
    about.setFixedSize(312, 154);
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    // Both sides are booleans: the button has the English text exactly when the language is
    // English. This shows that the Chinese row really measures translated texts.
    QCOMPARE(about.findChild<QPushButton *>(QStringLiteral("openSourceBtn"))->text()
                 == QLatin1String("Open Source Software Licenses"),
             language == QLatin1String("en"));

    int checked = 0;
    for (QWidget *widget : about.findChildren<QWidget *>()) {
        auto *label = qobject_cast<QLabel *>(widget);
        auto *button = qobject_cast<QPushButton *>(widget);
        // Hidden buttons take no room and the logo has no text, so neither counts here.
        if ((!label && !button) || !widget->isVisible() || widget->objectName() == QLatin1String("iconLabel"))
            continue;
        const QString what = widget->objectName();
        // The widget's rectangle in the popup's coordinates, since a widget may sit in a nested
        // container with an origin of its own.
        const QRect place(widget->mapTo(&about, QPoint()), widget->size());
        QVERIFY2(about.rect().contains(place), qPrintable(what + QStringLiteral(" sticks out of the popup")));
        if (label && label->wordWrap()) {
            // For a wrapping label the minimum width is about that of its longest unbreakable
            // piece; a narrower label would cut that piece.
            QVERIFY2(label->minimumSizeHint().width() <= label->width(), qPrintable(what + QStringLiteral(" is cut")));
            // Narrow labels wrap into more lines, so the height needed is asked for at the width
            // the layout really gave.
            QVERIFY2(label->heightForWidth(label->width()) <= label->height(),
                     qPrintable(what + QStringLiteral(" is cut at its foot")));
        } else {
            // Text that does not wrap needs its full preferred width on one line.
            QVERIFY2(widget->sizeHint().width() <= widget->width(), qPrintable(QStringLiteral("%1 needs %2 px, has %3")
                                                                                   .arg(what)
                                                                                   .arg(widget->sizeHint().width())
                                                                                   .arg(widget->width())));
        }
        ++checked;
    }
    // The count keeps the loop from passing without having looked at anything, for example after a
    // change that hides a label.
    QCOMPARE(checked, 5); // name and version with their captions, and the licence button
}

void tst_AboutMenuDialog::userManualByLanguageAndVersionType_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("versionType");
    QTest::addColumn<QString>("manual");

    // Language 1 selects Chinese and any other value English, even a negative one; version type 0
    // selects the first manual of the pair and any other value the second. The odd numbers in the
    // rows pin down these fallbacks.
    QTest::newRow("Chinese, 0") << 1 << 0 << kManuals.at(0);
    QTest::newRow("Chinese, 2") << 1 << 2 << kManuals.at(1);
    QTest::newRow("Chinese, -1") << 1 << -1 << kManuals.at(1);
    QTest::newRow("English, 0") << 0 << 0 << kManuals.at(2);
    QTest::newRow("English, 1") << 0 << 1 << kManuals.at(3);
    QTest::newRow("other language, 0") << 2 << 0 << kManuals.at(2);
    QTest::newRow("other language, 7") << -3 << 7 << kManuals.at(3);
}

void tst_AboutMenuDialog::userManualByLanguageAndVersionType()
{
    QFETCH(int, language);
    QFETCH(int, versionType);
    QFETCH(QString, manual);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // All four manuals exist, so a wrong choice would open just as well and only the path can give
    // it away.
    for (const QString &m : kManuals)
        QVERIFY(writeFile(dir.path() + m));
    ProgramFolder folder(dir.path());

    QWidget mainWindow;
    AboutMenuDialog about(&mainWindow);
    UrlCatcher desktop;
    // No tip is expected here. Should one open all the same, it is closed and recorded, and the
    // last check fails instead of the test hanging.
    TipDialogAnswerer answerer(TipDialogAnswerer::Ok);

    QCOMPARE(AboutMenuDialog::userManualRelativePath(language, versionType), manual);
    QVERIFY(about.openUserManual(language, versionType));

    QCOMPARE(desktop.urls.size(), 1);
    const QUrl opened = desktop.urls.constFirst();
    QVERIFY(opened.isLocalFile());
    QCOMPARE(opened.toLocalFile(), dir.path() + manual);
    QVERIFY2(!opened.toString().startsWith(QLatin1String("file:////")), qPrintable(opened.toString()));
    QVERIFY(answerer.seen().isEmpty());
}

void tst_AboutMenuDialog::userManualFollowsTheHull()
{
    // The hull has not read any set-up file in this process: English, version type 0.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const QString &m : kManuals)
        QVERIFY(writeFile(dir.path() + m));
    ProgramFolder folder(dir.path());

    AboutMenuDialog about;
    UrlCatcher desktop;
    bool opened = false;
    // Calling by name works whatever the slot's access is. The outer QVERIFY tells whether the
    // slot was found and run, and opened receives what it returned.
    QVERIFY(QMetaObject::invokeMethod(&about, "onUserManual", Q_RETURN_ARG(bool, opened)));
    QVERIFY(opened);
    QCOMPARE(desktop.urls, QList<QUrl>{QUrl::fromLocalFile(dir.path() + kManuals.at(2))});
}

void tst_AboutMenuDialog::userManualNotFound_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("nothing there") << QStringLiteral("none");
    // Windows' file names ignore case: there the lower-case file is the manual.
#ifndef Q_OS_WIN
    QTest::newRow("lower-case .pdf") << QStringLiteral("lower-case");
#endif
    QTest::newRow("a folder of that name") << QStringLiteral("folder");
}

void tst_AboutMenuDialog::userManualNotFound()
{
    QFETCH(QString, kind);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString manual = dir.path() + kManuals.at(2);
    if (kind == QLatin1String("lower-case")) {
        // Takes off "PDF" and leaves the dot, so the file written next differs from the expected
        // name in the case of its ending only.
        manual.chop(3);
        QVERIFY(writeFile(manual + QLatin1String("pdf")));
    } else if (kind == QLatin1String("folder")) {
        // The folder has exactly the manual's name, so a check for mere existence would take it
        // for the manual.
        QVERIFY(QDir().mkpath(manual));
    }
    ProgramFolder folder(dir.path());

    QWidget mainWindow;
    AboutMenuDialog about(&mainWindow);
    UrlCatcher desktop;
    TipDialogAnswerer answerer(TipDialogAnswerer::Ok);

    QVERIFY(!about.openUserManual(0, 0));
    QVERIFY(desktop.urls.isEmpty());
    QCOMPARE(answerer.texts(), QStringList{kNotFound});
    QVERIFY(!answerer.seen().constFirst().cancelVisible);
    // The tip must belong to the main window, not to the popup.
    QCOMPARE(answerer.seen().constFirst().parent.data(), &mainWindow);
}

void tst_AboutMenuDialog::userManualRefused()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The manual for Chinese and a version type other than 0, which is what (1, 5) below selects.
    // With the file in place the failure can only come from opening it.
    QVERIFY(writeFile(dir.path() + kManuals.at(1)));
    ProgramFolder folder(dir.path());

    QWidget mainWindow;
    AboutMenuDialog about(&mainWindow);
    TipDialogAnswerer answerer(TipDialogAnswerer::Ok);

    // No handler: the offscreen platform refuses every URL.
    QVERIFY(!about.openUserManual(1, 5));
    QCOMPARE(answerer.texts(), QStringList{kOpenFailed});
    QVERIFY(!answerer.seen().constFirst().cancelVisible);
    QCOMPARE(answerer.seen().constFirst().parent.data(), &mainWindow);
}

void tst_AboutMenuDialog::installedManualsAreFound_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("versionType");
    QTest::newRow("Chinese B") << 1 << 0;
    QTest::newRow("Chinese N") << 1 << 1;
    QTest::newRow("English B") << 0 << 0;
    QTest::newRow("English N") << 0 << 1;
}

void tst_AboutMenuDialog::installedManualsAreFound()
{
    QFETCH(int, language);
    QFETCH(int, versionType);

    const QString bin = qEnvironmentVariable("CORVANE_BIN_DIR");
    // An unset variable gives an empty path, which is no folder, so the test fails with this
    // message instead of being skipped.
    QVERIFY2(QFileInfo(bin).isDir(), "CORVANE_BIN_DIR names the built installation");
    ProgramFolder folder(bin);

    AboutMenuDialog about;
    UrlCatcher desktop;
    TipDialogAnswerer answerer(TipDialogAnswerer::Ok);
    QVERIFY(about.openUserManual(language, versionType));
    QCOMPARE(desktop.urls.size(), 1);
    QVERIFY(answerer.seen().isEmpty());

    QFile pdf(desktop.urls.constFirst().toLocalFile());
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    // The first bytes show that the file is a PDF and not just something with the right name.
    QVERIFY(pdf.read(5) == "%PDF-");
}

void tst_AboutMenuDialog::installedLicenceFolderHoldsTheTexts_data()
{
    QTest::addColumn<QString>("heading");
    QTest::newRow("Qt, LGPL v3") << QStringLiteral("GNU LESSER GENERAL PUBLIC LICENSE");
    QTest::newRow("Qt, GPL v3 it builds on") << QStringLiteral("GNU GENERAL PUBLIC LICENSE");
    QTest::newRow("OpenSSL, Apache 2.0") << QStringLiteral("Apache License");
}

void tst_AboutMenuDialog::installedLicenceFolderHoldsTheTexts()
{
    QFETCH(QString, heading);

    // The folder name must match the one licenceFolder() expects in the URL.
    const QDir folder(qEnvironmentVariable("CORVANE_BIN_DIR") + QStringLiteral("/Open Source Software Licenses"));
    QVERIFY2(folder.exists(), qPrintable(folder.path()));
    bool found = false;
    const QStringList files = folder.entryList(QDir::Files);
    for (const QString &name : files) {
        QFile text(folder.filePath(name));
        QVERIFY(text.open(QIODevice::ReadOnly));
        // The heading must open the file, because licence texts also mention each other further
        // down. trimmed() removes the spaces that centre a heading, and the first 4096 bytes are
        // enough to reach it.
        found = found || QString::fromUtf8(text.read(4096)).trimmed().startsWith(heading);
    }
    // On failure the message lists the files that were looked at.
    QVERIFY2(found, qPrintable(files.join(QLatin1String(", "))));
}

void tst_AboutMenuDialog::licenceFolder_data()
{
    QTest::addColumn<bool>("accepted");
    QTest::newRow("opened") << true;
    QTest::newRow("refused") << false;
}

void tst_AboutMenuDialog::licenceFolder()
{
    QFETCH(bool, accepted);

    // No test puts anything into m_dir, so the licence folder does not exist there: the slot hands
    // on the URL without it.
    ProgramFolder folder(m_dir.path());
    QWidget mainWindow;
    AboutMenuDialog about(&mainWindow);
    // A null pointer means that no handler is registered, and the platform then refuses the URL.
    QScopedPointer<UrlCatcher> desktop(accepted ? new UrlCatcher : nullptr);
    TipDialogAnswerer answerer(TipDialogAnswerer::Ok);

    bool result = false;
    QVERIFY(QMetaObject::invokeMethod(&about, "onOpenSourceSoftwareLicenses", Q_RETURN_ARG(bool, result)));
    // True in both rows: a refusal shows in the tip, not in the returned value.
    QVERIFY(result);
    if (accepted) {
        QCOMPARE(desktop->urls,
                 QList<QUrl>{QUrl::fromLocalFile(m_dir.path() + QLatin1String("/Open Source Software Licenses"))});
        QVERIFY(answerer.seen().isEmpty());
    } else {
        QCOMPARE(answerer.texts(), QStringList{kLicencesFailed});
        QVERIFY(!answerer.seen().constFirst().cancelVisible);
        QCOMPARE(answerer.seen().constFirst().parent.data(), &mainWindow);
    }

    // The button reaches the same slot.
    const int before = answerer.seen().size() + (accepted ? desktop->urls.size() : 0);
    about.findChild<QPushButton *>(QStringLiteral("openSourceBtn"))->click();
    // An accepted call adds one URL and a refused one adds one tip, so the sum goes from 1 to 2 in
    // either row.
    QCOMPARE(answerer.seen().size() + (accepted ? desktop->urls.size() : 0), before + 1);
}

void tst_AboutMenuDialog::checkUpdateButtonRelays()
{
    AboutMenuDialog about;
    QSignalSpy spy(&about, &AboutMenuDialog::signalCheckUpdate);
    // click() works on a button that is not shown, so the popup need not be opened for this.
    about.findChild<QPushButton *>(QStringLiteral("checkUpdateBtn"))->click();
    QCOMPARE(spy.count(), 1);
}

void tst_AboutMenuDialog::hidesWhenAnotherWindowIsActivated()
{
    QWidget mainWindow;
    mainWindow.resize(1024, 720);
    mainWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));

    AboutMenuDialog about(&mainWindow);
    about.setName(QStringLiteral("Corvane"));
    // The second round shows that the popup can be opened again after it has hidden itself.
    for (int round = 0; round < 2; ++round) {
        about.show();
        // The popup must be active first, or activating the main window would take nothing away
        // from it.
        about.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&about));

        mainWindow.activateWindow();
        // The change of activation arrives through the event loop, so the check is repeated until
        // it holds or times out.
        QTRY_VERIFY(!about.isVisible());
        // The popup was only hidden: it is still the main window's single child of its type, and
        // its texts are kept.
        QCOMPARE(mainWindow.findChildren<AboutMenuDialog *>().size(), 1);
        QCOMPARE(about.findChild<QLabel *>(QStringLiteral("nameLabel"))->text(), QStringLiteral("Corvane"));
        QCOMPARE(about.version(), QStringLiteral("v3.1.2.50buildDZP20211123006"));
    }
}

void tst_AboutMenuDialog::debugOutputIsQuietUnlessSwitchedOn()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ProgramFolder folder(dir.path());
    const QString manual = dir.path() + kManuals.at(2);

    // No style sheet, no hint icon and no manual here.
    QWidget mainWindow;
    {
        // The catcher comes before the popup, so that lines written during construction are caught
        // too. The block ends its life before the next one starts, because catchers share one list
        // and clear it when they are built.
        MessageCatcher messages;
        AboutMenuDialog about(&mainWindow);
        TipDialogAnswerer answerer(TipDialogAnswerer::Ok);
        QVERIFY(!about.openUserManual(0, 0));
        QCOMPARE(answerer.texts(), QStringList{kNotFound});
        // Unasked, only the manual's path and URL; the missing resources are a developer's business.
        QCOMPARE(
            messages.lines(),
            (QStringList{QStringLiteral("corvane.about: user manual path: ") + QDir::toNativeSeparators(manual),
                         QStringLiteral("corvane.about: user manual url: ") + QUrl::fromLocalFile(manual).toString()}));
    }

    // Switched on, the missing resources are there to be seen too.
    QLoggingCategory::setFilterRules(QStringLiteral("corvane.about.debug=true\ncorvane.tipdialog.debug=true"));
    // Filter rules hold for the whole process, so they are put back even when a check below fails.
    const auto rulesBack = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
    MessageCatcher messages;
    {
        AboutMenuDialog about(&mainWindow);
        TipDialogAnswerer answerer(TipDialogAnswerer::Ok);
        about.openUserManual(0, 0);
    }
    // Taken after the block, so the list also holds whatever the popup wrote while it was being
    // destroyed.
    const QStringList lines = messages.lines();
    // Switching debug output on must neither repeat nor change the two lines about the manual.
    QCOMPARE(
        lines.filter(QStringLiteral("corvane.about: user manual")),
        (QStringList{QStringLiteral("corvane.about: user manual path: ") + QDir::toNativeSeparators(manual),
                     QStringLiteral("corvane.about: user manual url: ") + QUrl::fromLocalFile(manual).toString()}));
    // The path after "at" is left open, and the count of one shows that the line is not repeated.
    QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^corvane.about: no style sheet at "))).size(), 1);
    QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^corvane.tipdialog: no icon at .*hint.png"))).size(), 1);
}

// Provides main() with an application object. The test class is declared in this source file, so
// its moc code has to be included after it.
QTEST_MAIN(tst_AboutMenuDialog)
#include "tst_aboutmenudialog.moc"

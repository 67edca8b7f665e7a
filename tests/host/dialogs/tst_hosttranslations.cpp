/*
 * Builds the host's dialogs and main window under a compiled translation per language and compares
 * captions, tool tips and the exit question with the texts written out in the data table. The
 * translator goes in before the widgets are constructed, so texts looked up during construction
 * pass through it, and it comes out when the row ends. The exit question is read by cancelling a
 * close request.
 */
#include "AboutMenuDialog.h"
#include "LumasetTool.h"
#include "TipDialogAnswerer.h"
#include "TipDialogWithButtom.h"

#include <quillon/BaseDialog.h>
#include <quillon/WindowTitle.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTranslator>

#include <memory>

class tst_HostTranslations final : public QObject
{
    Q_OBJECT

private slots:
    void hostTexts_data();
    void hostTexts();

private:
    std::unique_ptr<QTranslator> load(const QString &language);
};

// Returns null when no matching file can be loaded, which hostTexts() turns into a failed row. The
// caller owns the translator, because installing it does not hand over ownership.
std::unique_ptr<QTranslator> tst_HostTranslations::load(const QString &language)
{
    auto translator = std::make_unique<QTranslator>();
    const QString folder = qEnvironmentVariable("CORVANE_BIN_DIR") + QStringLiteral("/translations");
    if (!translator->load(QStringLiteral("LumasetTool_") + language, folder))
        return nullptr;
    return translator;
}

// Expected texts are literals and not tr() calls, so an entry lacking from the translation shows
// up as a difference instead of matching itself.
void tst_HostTranslations::hostTexts_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("ok");
    QTest::addColumn<QString>("cancel");
    QTest::addColumn<QString>("licences");
    QTest::addColumn<QString>("closeTip");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("appName");

    QTest::newRow("English") << QStringLiteral("en") << QStringLiteral("OK") << QStringLiteral("Cancel")
                             << QStringLiteral("Open Source Software Licenses") << QStringLiteral("Close")
                             << QStringLiteral("Exit the Lumaset software?") << QStringLiteral("LumasetTool");
    QTest::newRow("Chinese") << QStringLiteral("zh") << QStringLiteral("确定") << QStringLiteral("取消")
                             << QStringLiteral("开源软件许可证") << QStringLiteral("关闭")
                             << QStringLiteral("确定要退出 Lumaset 软件吗？") << QStringLiteral("Lumaset 工具");
}

void tst_HostTranslations::hostTexts()
{
    QFETCH(QString, language);
    QFETCH(QString, ok);
    QFETCH(QString, cancel);
    QFETCH(QString, licences);
    QFETCH(QString, closeTip);
    QFETCH(QString, question);
    QFETCH(QString, appName);

    // Declared ahead of the widgets, so it is destroyed after them; if a failed check returns
    // early, its destructor still takes it out of the application.
    std::unique_ptr<QTranslator> translator = load(language);
    QVERIFY2(translator, "the host's .qm files are built into bin/translations");
    QVERIFY(QCoreApplication::installTranslator(translator.get()));

    TipDialogWithButtom tip;
    QCOMPARE(tip.findChild<QPushButton *>(QStringLiteral("okBtn"))->text(), ok);
    QCOMPARE(tip.findChild<QPushButton *>(QStringLiteral("cancelBtn"))->text(), cancel);

    // The "New version found" dialog keeps the toolkit's cancel button; it must not stay English in Chinese.
    quillui::BaseDialog upgradeDialog(false, false, false, false, true, true, true, nullptr);
    QCOMPARE(upgradeDialog.getCancelButtom()->text(), cancel);
    QCOMPARE(upgradeDialog.getCloseButton()->toolTip(), closeTip);

    AboutMenuDialog about;
    QCOMPARE(about.findChild<QPushButton *>(QStringLiteral("openSourceBtn"))->text(), licences);
    // The upgrade wiring reads the version number out of this text in every language.
    QCOMPARE(about.version(), QStringLiteral("v3.1.2.50buildDZP20211123006"));

    LumasetTool window(nullptr);
    QCOMPARE(window.winTitle()->windowTitleButton(quillui::Close)->toolTip(), closeTip);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The answerer must exist before close(), which returns once the question is answered; Cancel
    // makes it return false and leaves the window open.
    TipDialogAnswerer answerer(TipDialogAnswerer::Cancel);
    QVERIFY(!window.close());
    QCOMPARE(answerer.texts(), QStringList{question});

    // QObject::tr() looks in the QObject context, so this covers an entry separate from those of
    // the window and dialog classes.
    QCOMPARE(QObject::tr("LumasetTool"), appName);
    QCoreApplication::removeTranslator(translator.get());
}

QTEST_MAIN(tst_HostTranslations)
#include "tst_hosttranslations.moc"

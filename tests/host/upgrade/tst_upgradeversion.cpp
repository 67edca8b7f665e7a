/*
 * Checks how UpgradeVersion::fromVersionText cuts the bare version number out of a longer version
 * text. Each row pairs an input with its expected result, and Qt Test runs the one test function
 * once per row. Together the rows fix the rules: spaces do not count, the number starts after the
 * first v that a decimal digit follows, and it ends at "build", with a small or a capital B.
 */
#include "UpgradeVersion.h"

#include <QtTest>

class tst_UpgradeVersion final : public QObject
{
    Q_OBJECT

private slots:
    void fromVersionText_data();
    void fromVersionText();
};

void tst_UpgradeVersion::fromVersionText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("release text") << "v3.1.2.50buildDZP20211123006"
                                  << "3.1.2.50";
    QTest::newRow("spaces anywhere") << " v 3.1. 2.50 bu ild DZP2021 1123006 "
                                     << "3.1.2.50";
    QTest::newRow("text before the v") << QStringLiteral("Version: v3.1.2.50build") << "3.1.2.50";
    QTest::newRow("first v followed by a digit") << "vendor v3.2build"
                                                 << "3.2";
    QTest::newRow("v followed by a bracket") << "v(1)build"
                                             << "(1)";
    QTest::newRow("upper-case V and Build") << "V3.1.2.50BuildDZP"
                                            << "3.1.2.50";
    QTest::newRow("no build") << "v3.1.2.50"
                              << "3.1.2.50";
    // With no v in front of a digit, the first character is dropped whatever it is, so the 3 is
    // lost here.
    QTest::newRow("no v, no build") << "3.1.2.50"
                                    << ".1.2.50";
    QTest::newRow("build right after the first character") << "vbuild"
                                                           << "";
    // A "build" at position 0 does not end the number; its b is simply dropped as the first
    // character.
    QTest::newRow("build at the start") << "build7"
                                        << "uild7";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("non-ASCII around") << QStringLiteral("\u7248\u672cv3.1.2.50build") << "3.1.2.50";
    // Every decimal digit counts after the v, not only ASCII ones; other numbers (a superscript two) do not.
    QTest::newRow("Arabic-Indic digits") << QStringLiteral("vendor v\u0663.\u0661build")
                                         << QStringLiteral("\u0663.\u0661");
    QTest::newRow("full-width digit before an ASCII one")
        << QStringLiteral("av\uff13v1build") << QStringLiteral("\uff13v1");
    QTest::newRow("superscript two is no decimal digit") << QStringLiteral("av\u00b2v1build") << "1";
}

void tst_UpgradeVersion::fromVersionText()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // fromStdString decodes UTF-8, so the rows with digits outside ASCII match only if the
    // function returns UTF-8.
    QCOMPARE(QString::fromStdString(UpgradeVersion::fromVersionText(text)), expected);
}

QTEST_APPLESS_MAIN(tst_UpgradeVersion)
#include "tst_upgradeversion.moc"

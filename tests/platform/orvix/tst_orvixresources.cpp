/*
 * Exercises the resource helpers and one styled widget against the real compiled resource file.
 * Data-driven slots feed rows of inputs and expected outcomes to the stylesheet loader and to the
 * file concatenator. The last slot then applies the loaded sheet to live buttons and compares
 * rendered pixels. Resources registered by one row stay visible to later ones, since Qt keeps them
 * per process.
 */
#include <orvix/CCommandButton.h>
#include <orvix/CFile.h>
#include <orvix/OrvixResource.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

class tst_OrvixResources : public QObject
{
    Q_OBJECT

private:
    // Read from the environment at run time: with CORVANE_BIN_DIR unset the path becomes
    // "/rcc/guiresource.rcc", and rows that need the file stop at the existence check.
    static QString builtRcc()
    {
        return qEnvironmentVariable("CORVANE_BIN_DIR") + QStringLiteral("/rcc/guiresource.rcc");
    }

private slots:
    void targetPathEndsInSeparator()
    {
        const QString path = Orvix::GetTargetPath();
        QCOMPARE(path, QCoreApplication::applicationDirPath() + QLatin1Char('/'));
        QVERIFY(QFileInfo(path + QStringLiteral("translations/"))
                    .absolutePath()
                    .startsWith(QCoreApplication::applicationDirPath()));
    }

    void initResource_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<bool>("append");
        QTest::addColumn<bool>("result");
        QTest::addColumn<bool>("keepsOld");
        QTest::addColumn<bool>("hasSheet");
        QTest::newRow("missing file") << false << false << false << true << false;
        QTest::newRow("replace") << true << false << true << false << true;
        QTest::newRow("append") << true << true << true << true << true;
        // Same inputs as "replace", but the rows above have already loaded this file in the
        // process, so a repeated load must still succeed and fill the sheet.
        QTest::newRow("second registration") << true << false << true << false << true;
    }
    void initResource()
    {
        QFETCH(bool, present);
        QFETCH(bool, append);
        QFETCH(bool, result);
        QFETCH(bool, keepsOld);
        QFETCH(bool, hasSheet);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString rcc = present ? builtRcc() : dir.filePath(QStringLiteral("rcc/guiresource.rcc"));
        QCOMPARE(QFile::exists(rcc), present);

        const QString old = QStringLiteral("QLabel { color: blue; }");
        QString sheet = old;
        QCOMPARE(Orvix::InitResource(rcc, sheet, append), result);
        // With append the old text must come first, so new rules follow it; a failed load must
        // leave it in place too.
        QCOMPARE(sheet.startsWith(old), keepsOld);
        QCOMPARE(sheet.contains(QStringLiteral("Orvix--CCommandButton")), hasSheet);
        if (present)
            QVERIFY(QFile::exists(QStringLiteral(":/Orvix/Images/tip_warning.svg")));
    }

    void readAllConcatenatesInOrder_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("trailingSlash");
        QTest::addColumn<QString>("expected");
        // The names are deliberately not alphabetical, so sorted output would fail. Each text
        // gains a newline that the files themselves lack.
        QTest::newRow("in order") << QStringList{QStringLiteral("b.qss"), QStringLiteral("a.qss")} << true
                                  << "B{}\nA{}\n";
        QTest::newRow("folder without slash") << QStringList{QStringLiteral("a.qss")} << false << "A{}\n";
        // A missing file adds nothing, not even an empty line.
        QTest::newRow("missing skipped") << QStringList{QStringLiteral("gone.qss"), QStringLiteral("a.qss")} << true
                                         << "A{}\n";
        QTest::newRow("nothing") << QStringList() << true << "";
    }
    void readAllConcatenatesInOrder()
    {
        QFETCH(QStringList, names);
        QFETCH(bool, trailingSlash);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Each QFile closes at the end of its pass, which flushes the text to disk before ReadAll
        // opens it.
        for (const auto &[name, text] : {std::pair{"a.qss", "A{}"}, std::pair{"b.qss", "B{}"}}) {
            QFile f(dir.filePath(QLatin1String(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text);
        }
        const QString folder = dir.path() + (trailingSlash ? QStringLiteral("/") : QString());
        QCOMPARE(Orvix::CFile::ReadAll(names, folder), expected);
    }

    // A focused command button looks different from an unfocused one at its edge: Tab shows where it has got to.
    void commandButtonShowsItsFocus()
    {
        QString sheet;
        QVERIFY(Orvix::InitResource(builtRcc(), sheet, false));
        QWidget page;
        page.setStyleSheet(sheet);
        auto *layout = new QVBoxLayout(&page);
        auto *first = new Orvix::CCommandButton(QStringLiteral("Completed"), &page);
        auto *second = new Orvix::CCommandButton(QStringLiteral("Other"), &page);
        layout->addWidget(first);
        layout->addWidget(second);
        page.show();
        // Keyboard focus takes effect only in the active window; without this hasFocus() would
        // stay false.
        QApplication::setActiveWindow(&page);
        QVERIFY(QTest::qWaitForWindowActive(&page));
        // Taken after the page is shown, when the layout has set the height: a 30 pixel button
        // gives (1, 15), just inside the left edge.
        const QPoint edge(1, first->height() / 2);

        // Focus goes to the other button first, because activating the window may already have
        // given it to the first one.
        second->setFocus(Qt::TabFocusReason);
        const QColor unfocused = first->grab().toImage().pixelColor(edge);
        first->setFocus(Qt::TabFocusReason);
        QVERIFY(first->hasFocus());
        const QColor focused = first->grab().toImage().pixelColor(edge);
        QCOMPARE(unfocused, QColor(0xF2, 0x32, 0x39));
        QCOMPARE(focused, QColor(0x8C, 0x1C, 0x21));
    }
};

QTEST_MAIN(tst_OrvixResources)
#include "tst_orvixresources.moc"

/*
 * Checks the title bar widget by itself and inside UpperWidget, then the images compiled in under
 * :/Uninstall/Images. The widget tests find their children by object name, so renaming a child
 * breaks them even when nothing changes on screen. Close requests are followed from the button
 * through the title widget's signalClose to UpperWidget's signal of the same name. Each test
 * builds its own widgets and shares no state with the others.
 */
#include "CustomTitleWidget.h"
#include "UpperWidget.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSvgRenderer>
#include <QTest>
#include <QVBoxLayout>

using appinstaller::CustomTitleWidget;
using appinstaller::UpperWidget;

class tst_TitleArea : public QObject
{
    Q_OBJECT

private slots:
    void titleBarShowsNameAndCloseButtonOnly()
    {
        QWidget window;
        auto *title = new CustomTitleWidget(&window);
        window.resize(720, 60);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        auto *icon = title->findChild<QLabel *>(QStringLiteral("m_pIconLabel"));
        QVERIFY(icon);
        // The label is hidden but must still hold a 32 x 32 pixmap, so the picture and its
        // visibility are checked apart.
        QVERIFY(!icon->isVisible());
        QVERIFY(!icon->pixmap(Qt::ReturnByValue).isNull());
        QCOMPARE(icon->pixmap(Qt::ReturnByValue).size(), QSize(32, 32));

        auto *name = title->findChild<QLabel *>(QStringLiteral("m_pTitleLabel"));
        QVERIFY(name);
        QVERIFY(name->isVisible());
        // No translator is installed here, so the key itself is the title.
        QCOMPARE(name->text(), QStringLiteral("Corvane"));

        auto *close = title->findChild<QPushButton *>(QStringLiteral("m_pCloseBtn"));
        QVERIFY(close);
        QVERIFY(close->isVisible());
        QCOMPARE(close->size(), QSize(24, 24));
        QVERIFY(close->text().isEmpty());
    }

    void closeIsSignalledOnceAndRelayedOnce()
    {
        UpperWidget upper(nullptr);
        upper.show();
        QVERIFY(QTest::qWaitForWindowExposed(&upper));
        auto *title = upper.findChild<CustomTitleWidget *>(QStringLiteral("m_pTopTitleWidget"));
        QVERIFY(title);
        QCOMPARE(title->height(), 60);
        QSignalSpy titleClose(title, &CustomTitleWidget::signalClose);
        QSignalSpy upperClose(&upper, &UpperWidget::signalClose);
        // One click has to pass through both signals. A count of 2 would reveal a second
        // connection, a count of 0 a missing one.
        QTest::mouseClick(title->findChild<QPushButton *>(QStringLiteral("m_pCloseBtn")), Qt::LeftButton);
        QCOMPARE(titleClose.count(), 1);
        QCOMPARE(upperClose.count(), 1);
    }

    // The close button shows only a glyph: a screen reader names and describes it by its tool tip and can press it.
    void closeButtonSpeaksItsToolTip()
    {
        UpperWidget upper(nullptr);
        auto *close = upper.findChild<QPushButton *>(QStringLiteral("m_pCloseBtn"));
        QVERIFY(close);
        // No translator is installed here, so the key itself is the text.
        QCOMPARE(close->toolTip(), QStringLiteral("Close"));
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(close);
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::Button);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Close"));
        QCOMPARE(accessible->text(QAccessible::Description), QStringLiteral("Close"));
        QAccessibleActionInterface *actions = accessible->actionInterface();
        QVERIFY(actions);
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        QSignalSpy closed(&upper, &UpperWidget::signalClose);
        actions->doAction(QAccessibleActionInterface::pressAction());
        // Qt carries out the accessible press as an animated click, so the signal comes after the
        // event loop has run for a moment; a plain QCOMPARE here would be too early.
        QTRY_COMPARE(closed.count(), 1);
    }

    // Tab goes from the page's button to the title bar's close button and back; the focused close button has a ring.
    void tabReachesCloseWithAVisibleFocus()
    {
        QWidget page;
        auto *layout = new QVBoxLayout(&page);
        auto *upper = new UpperWidget(&page);
        upper->setFixedHeight(320);
        layout->addWidget(upper);
        auto *completed = new QPushButton(QStringLiteral("Completed"), &page);
        layout->addWidget(completed);
        page.show();
        // Keyboard focus, and with it QApplication::focusWidget(), needs an active window, so the
        // page is activated before any Tab key is sent.
        QApplication::setActiveWindow(&page);
        QVERIFY(QTest::qWaitForWindowActive(&page));
        auto *close = upper->findChild<QPushButton *>(QStringLiteral("m_pCloseBtn"));
        // As the page shows it, over what lies behind the button.
        const auto look = [upper, close] {
            return upper->grab(QRect(close->mapTo(upper, QPoint()), close->size())).toImage();
        };
        // Focus starts on the other button so that the first picture shows the close button
        // without its ring.
        completed->setFocus(Qt::TabFocusReason);
        const QImage unfocused = look();
        QTest::keyClick(completed, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), close);
        // The ring: at the middle of the left edge the focused button is white, the unfocused one is not.
        const QImage focused = look();
        QCOMPARE(focused.pixelColor(1, 12), QColor(Qt::white));
        // This comparison rules out a button that is white at that spot whether focused or not.
        // The point (1, 12) is relative to the button: y is half of its 24 pixel height.
        QVERIFY(unfocused.pixelColor(1, 12) != QColor(Qt::white));
        // The page has two stops in its tab order, so a second Tab wraps round to where it began.
        QTest::keyClick(close, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), completed);
    }

    void resources_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("size");
        // QtTest turns the character literals into QString values, which is why they fit the
        // column declared above.
        QTest::newRow("background") << ":/Uninstall/Images/Background.png" << QSize(720, 320);
        QTest::newRow("icon") << ":/Uninstall/Images/icon.ico" << QSize(128, 128);
        QTest::newRow("close") << ":/Uninstall/Images/common_close.svg" << QSize(24, 24);
        QTest::newRow("success") << ":/Uninstall/Images/common_feedback_success_lg.svg" << QSize(40, 40);
        QTest::newRow("warning") << ":/Uninstall/Images/common_feedback_warning_lg.svg" << QSize(40, 40);
        QTest::newRow("info") << ":/Uninstall/Images/common_feedback_info_sm.svg" << QSize(24, 24);
    }
    void resources()
    {
        QFETCH(QString, path);
        QFETCH(QSize, size);
        QVERIFY2(QFile::exists(path), qPrintable(path));
        // An SVG has no fixed pixels, so its default size is compared; the other formats are
        // decoded and their real pixel size is used.
        if (path.endsWith(QLatin1String(".svg"))) {
            QSvgRenderer svg(path);
            QVERIFY(svg.isValid());
            QCOMPARE(svg.defaultSize(), size);
        } else {
            QImageReader reader(path);
            const QImage image = reader.read();
            QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
            QCOMPARE(image.size(), size);
            // Only a .png may come without an alpha channel; the icon has to bring one.
            QVERIFY(image.hasAlphaChannel() || path.endsWith(QLatin1String(".png")));
        }
    }

    // One 128 x 128 entry of 32 bits per pixel, stored as PNG rather than as a bitmap.
    void iconIsOneCompressed32BitImage()
    {
        QFile ico(QStringLiteral(":/Uninstall/Images/icon.ico"));
        QVERIFY(ico.open(QIODevice::ReadOnly));
        const QByteArray data = ico.readAll();
        // An ICO file starts with a 6-byte header and one 16-byte entry per image. With one entry
        // the image data can begin at byte 22, so a longer file is required before the fixed
        // positions below are read.
        QVERIFY(data.size() > 22);
        // Three little-endian 16-bit values: reserved 0, type 1 for an icon, and 1 image.
        QCOMPARE(data.mid(0, 6), QByteArray::fromHex("000001000100"));
        QCOMPARE(quint8(data.at(6)), quint8(128));
        QCOMPARE(quint8(data.at(7)), quint8(128));
        // The bit depth is at bytes 12 and 13, low byte first: 0x20 and 0x00 give 32.
        QCOMPARE(quint8(data.at(12)) | (quint8(data.at(13)) << 8), 32);
        // The entry keeps the position of its image data from byte 18 on. The low two bytes
        // suffice as long as the data begins below 65536.
        const int offset = quint8(data.at(18)) | (quint8(data.at(19)) << 8);
        // PNG data opens with these four bytes, whereas a bitmap entry would open with its header
        // size.
        QCOMPARE(data.mid(offset, 4), QByteArray("\x89PNG"));
    }
};

QTEST_MAIN(tst_TitleArea)
#include "tst_titlearea.moc"

#include "CustomTitleWidget.h"
#include "UpperWidget.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSvgRenderer>
#include <QTest>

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
        QTest::mouseClick(title->findChild<QPushButton *>(QStringLiteral("m_pCloseBtn")), Qt::LeftButton);
        QCOMPARE(titleClose.count(), 1);
        QCOMPARE(upperClose.count(), 1);
    }

    void resources_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("size");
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
        if (path.endsWith(QLatin1String(".svg"))) {
            QSvgRenderer svg(path);
            QVERIFY(svg.isValid());
            QCOMPARE(svg.defaultSize(), size);
        } else {
            QImageReader reader(path);
            const QImage image = reader.read();
            QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
            QCOMPARE(image.size(), size);
            QVERIFY(image.hasAlphaChannel() || path.endsWith(QLatin1String(".png")));
        }
    }

    // One 128 x 128 entry of 32 bits per pixel, stored as PNG rather than as a bitmap.
    void iconIsOneCompressed32BitImage()
    {
        QFile ico(QStringLiteral(":/Uninstall/Images/icon.ico"));
        QVERIFY(ico.open(QIODevice::ReadOnly));
        const QByteArray data = ico.readAll();
        QVERIFY(data.size() > 22);
        QCOMPARE(data.mid(0, 6), QByteArray::fromHex("000001000100"));
        QCOMPARE(quint8(data.at(6)), quint8(128));
        QCOMPARE(quint8(data.at(7)), quint8(128));
        QCOMPARE(quint8(data.at(12)) | (quint8(data.at(13)) << 8), 32);
        const int offset = quint8(data.at(18)) | (quint8(data.at(19)) << 8);
        QCOMPARE(data.mid(offset, 4), QByteArray("\x89PNG"));
    }
};

QTEST_MAIN(tst_TitleArea)
#include "tst_titlearea.moc"

// Size and position of the main window for the screen's available area.
#include "WindowPlacement.h"

#include <QtTest>

class tst_WindowPlacement final : public QObject
{
    Q_OBJECT
private slots:
    void compute_data();
    void compute();
    void applyReplacesMinimumOnSmallScreens();
};

void tst_WindowPlacement::compute_data()
{
    QTest::addColumn<QSize>("available");
    QTest::addColumn<QSize>("pluginWidget");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("position");

    // Centred by the plug-in widget's size, not by the window's.
    QTest::newRow("1920x1040") << QSize(1920, 1040) << QSize(1024, 686) << QSize() << QSize(1280, 800) << QPoint(448, 177);
    QTest::newRow("exactly 1280x800 is not small") << QSize(1280, 800) << QSize(1000, 600) << QSize() << QSize(1280, 800) << QPoint(140, 100);
    QTest::newRow("narrow 1000x900") << QSize(1000, 900) << QSize(400, 300) << QSize(995, 895) << QSize(998, 898) << QPoint(1, 1);
    QTest::newRow("low 1366x728") << QSize(1366, 728) << QSize(400, 300) << QSize(1361, 723) << QSize(1364, 726) << QPoint(1, 1);
    QTest::newRow("odd difference truncates") << QSize(1921, 1041) << QSize(1024, 686) << QSize() << QSize(1280, 800) << QPoint(448, 177);
    // (1281 - 1284) / 2 is -1 with truncation toward zero, where flooring would give -2.
    QTest::newRow("widget wider than screen") << QSize(1281, 801) << QSize(1284, 804) << QSize() << QSize(1280, 800) << QPoint(-1, -1);
}

void tst_WindowPlacement::compute()
{
    QFETCH(QSize, available);
    QFETCH(QSize, pluginWidget);
    QFETCH(QSize, minimum);
    QFETCH(QSize, size);
    QFETCH(QPoint, position);

    const WindowPlacement placement = WindowPlacement::compute(available, pluginWidget);
    QCOMPARE(placement.minimumSize, minimum);
    QCOMPARE(placement.size, size);
    QCOMPARE(placement.position, position);
}

void tst_WindowPlacement::applyReplacesMinimumOnSmallScreens()
{
    QWidget window;
    window.setMinimumSize(1024, 720);
    WindowPlacement::compute(QSize(1000, 900), QSize(10, 10)).applyTo(&window);
    QCOMPARE(window.minimumSize(), QSize(995, 895));
    QCOMPARE(window.size(), QSize(998, 898));
    QCOMPARE(window.pos(), QPoint(1, 1));

    QWidget large;
    large.setMinimumSize(1024, 720);
    WindowPlacement::compute(QSize(1920, 1040), QSize(1000, 600)).applyTo(&large);
    QCOMPARE(large.minimumSize(), QSize(1024, 720));
    QCOMPARE(large.size(), QSize(1280, 800));
    QCOMPARE(large.pos(), QPoint(460, 220));
}

QTEST_MAIN(tst_WindowPlacement)
#include "tst_windowplacement.moc"

// Size and position of the main window for the screen's available area, on the real main window with a plug-in
// widget in its content area, so that the widget's size is whatever the window's layouts give it.
#include "LumasetTool.h"
#include "WindowPlacement.h"

#include <QVBoxLayout>
#include <QtTest>

class tst_WindowPlacement final : public QObject
{
    Q_OBJECT
private slots:
    void apply_data();
    void apply();
};

void tst_WindowPlacement::apply_data()
{
    QTest::addColumn<QSize>("available");
    QTest::addColumn<int>("pluginMinimumWidth");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("position");

    // The default window is 1280 x 800; below its 34 px title bar the plug-in widget is then 1280 x 766, and the
    // window is placed at ((W - 1280) / 2, (H - 766) / 2).
    const QSize ownMinimum(1024, 720);
    QTest::newRow("1920x1040") << QSize(1920, 1040) << 0 << ownMinimum << QSize(1280, 800) << QPoint(320, 137);
    QTest::newRow("1920x1080") << QSize(1920, 1080) << 0 << ownMinimum << QSize(1280, 800) << QPoint(320, 157);
    QTest::newRow("exactly 1280x800 is not small")
        << QSize(1280, 800) << 0 << ownMinimum << QSize(1280, 800) << QPoint(0, 17);
    QTest::newRow("odd differences truncate")
        << QSize(1921, 1041) << 0 << ownMinimum << QSize(1280, 800) << QPoint(320, 137);
    // A plug-in widget that will not shrink below 1400 px is wider than the window: (1281 - 1400) / 2 is -59 with
    // truncation toward zero, where flooring would give -60.
    QTest::newRow("widget wider than the screen")
        << QSize(1281, 801) << 1400 << ownMinimum << QSize(1280, 800) << QPoint(-59, 17);

    // Smaller screens: minimum (W - 5) x (H - 5), size (W - 2) x (H - 2), at (1, 1).
    QTest::newRow("narrow 1000x900") << QSize(1000, 900) << 0 << QSize(995, 895) << QSize(998, 898) << QPoint(1, 1);
    QTest::newRow("low 1366x728") << QSize(1366, 728) << 0 << QSize(1361, 723) << QSize(1364, 726) << QPoint(1, 1);
    QTest::newRow("one pixel too narrow")
        << QSize(1279, 800) << 0 << QSize(1274, 795) << QSize(1277, 798) << QPoint(1, 1);
    QTest::newRow("one pixel too low") << QSize(1280, 799) << 0 << QSize(1275, 794) << QSize(1278, 797) << QPoint(1, 1);
}

void tst_WindowPlacement::apply()
{
    QFETCH(QSize, available);
    QFETCH(int, pluginMinimumWidth);
    QFETCH(QSize, minimum);
    QFETCH(QSize, size);
    QFETCH(QPoint, position);

    // As the start-up builds it: the plug-in widget in a margin-less layout on the content widget, shown first.
    LumasetTool window(nullptr);
    auto *pluginWidget = new QWidget;
    pluginWidget->setMinimumWidth(pluginMinimumWidth);
    auto *layout = new QVBoxLayout(window.getSetupUiWidget());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pluginWidget, 0, Qt::Alignment());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    WindowPlacement::apply(&window, pluginWidget, available);
    QCOMPARE(window.minimumSize(), minimum);
    QCOMPARE(window.size(), size);
    QCOMPARE(window.pos(), position);
}

QTEST_MAIN(tst_WindowPlacement)
#include "tst_windowplacement.moc"

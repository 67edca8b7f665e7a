/*
 * Checks that Orvix::CFancyTitle moves its window when dragged with the left button, and that a
 * double click on it leaves a fixed-size window as it is. The drag test builds its mouse events
 * through send(), which takes screen positions, and goes through press, two moves and release
 * before it compares the window position.
 */
#include <orvix/CFancyTitle.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>

class tst_FancyTitle : public QObject
{
    Q_OBJECT

private:
    // The local position is worked out afresh for each event, because the window may have moved
    // under the pointer since the last one.
    static void send(QWidget *target, QEvent::Type type, const QPoint &global, Qt::MouseButton button,
                     Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, target->mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }

private slots:
    void draggingMovesTheWindow_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QPoint>("expectedPos");
        QTest::newRow("left button drags") << int(Qt::LeftButton) << QPoint(350, 230);
        QTest::newRow("right button does not") << int(Qt::RightButton) << QPoint(300, 200);
    }
    void draggingMovesTheWindow()
    {
        QFETCH(int, button);
        QFETCH(QPoint, expectedPos);
        QWidget window;
        window.setWindowFlags(Qt::FramelessWindowHint);
        window.setFixedSize(400, 300);
        auto *layout = new QVBoxLayout(&window);
        auto *title = new Orvix::CFancyTitle(&window);
        title->setFixedHeight(40);
        layout->addWidget(title);
        layout->addStretch();
        window.move(300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The expected positions are counted from this start, so a window placed elsewhere fails
        // here first.
        QCOMPARE(window.pos(), QPoint(300, 200));

        const auto b = Qt::MouseButton(button);
        const QPoint start = title->mapToGlobal(QPoint(20, 10));
        send(title, QEvent::MouseButtonPress, start, b, b);
        send(title, QEvent::MouseMove, start + QPoint(30, 20), Qt::NoButton, b);
        // Offsets count from the press, not from the previous move: 300 + 50 and 200 + 30 give
        // (350, 230). Adding both steps would give (380, 250).
        send(title, QEvent::MouseMove, start + QPoint(50, 30), Qt::NoButton, b);
        send(title, QEvent::MouseButtonRelease, start + QPoint(50, 30), b, Qt::NoButton);
        // The window system may apply a move late, so the position is polled.
        QTRY_COMPARE(window.pos(), expectedPos);
        QVERIFY(!title->isDragging());

        // After the release a plain move leaves the window where it is.
        send(title, QEvent::MouseMove, start + QPoint(90, 90), Qt::NoButton, Qt::NoButton);
        QCOMPARE(window.pos(), expectedPos);
    }

    void doubleClickLeavesFixedWindowAlone()
    {
        QWidget window;
        // A fixed size makes minimum and maximum equal, so maximising would break it.
        window.setFixedSize(400, 300);
        auto *title = new Orvix::CFancyTitle(&window);
        title->setGeometry(0, 0, 400, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::mouseDClick(title, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        QVERIFY(!window.isMaximized());
        QCOMPARE(window.size(), QSize(400, 300));
    }
};

QTEST_MAIN(tst_FancyTitle)
#include "tst_fancytitle.moc"

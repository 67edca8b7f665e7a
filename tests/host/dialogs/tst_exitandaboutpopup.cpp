#include "LumasetTool.h"

#include "AboutMenuDialog.h"
#include "TipDialogAnswerer.h"
#include "UrlCatcher.h"

#include <quillon/TargetPath.h>
#include <quillon/WindowTitle.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTimer>
#include <QUrl>

#include <functional>

Q_DECLARE_METATYPE(TipDialogAnswerer::Answer)
Q_DECLARE_METATYPE(Qt::Key)

namespace {
const QString kQuestion = QStringLiteral("Exit the Lumaset software?");
constexpr int kStillRunning = 42;

// Runs the application's event loop, as the host does, and does `request` inside it. When the window is
// still open afterwards the loop is asked to end with kStillRunning; when the window closed, the loop
// must end by itself (the last window closed) with 0.
int runEventLoopAndRequest(QWidget *window, const std::function<void()> &request)
{
    QTimer::singleShot(0, window, [window, request] {
        request();
        if (window->isVisible())
            QCoreApplication::exit(kStillRunning);
    });
    // Only a guard against a loop that never ends; a passing run never waits for it.
    QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(-1); });
    return QApplication::exec();
}
} // namespace

class tst_ExitAndAboutPopup final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void closeButtonAsksOnce_data();
    void closeButtonAsksOnce();
    void systemCloseAsks_data();
    void systemCloseAsks();
    void aboutPopupPlacedUnderTheTitleBar();
    void f1OpensTheManual();
    void keysNeverReachTheBaseWindow_data();
    void keysNeverReachTheBaseWindow();
    void versionAndCheckUpdateComeFromThePopup();

private:
    QScopedPointer<LumasetTool> m_window;
};

void tst_ExitAndAboutPopup::init()
{
    m_window.reset(new LumasetTool(nullptr));
    m_window->setGeometry(100, 80, 1200, 800);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.data()));
}

void tst_ExitAndAboutPopup::closeButtonAsksOnce_data()
{
    QTest::addColumn<TipDialogAnswerer::Answer>("answer");
    QTest::addColumn<bool>("closes");
    QTest::newRow("OK") << TipDialogAnswerer::Ok << true;
    QTest::newRow("Cancel") << TipDialogAnswerer::Cancel << false;
    QTest::newRow("Escape") << TipDialogAnswerer::Escape << false;
}

void tst_ExitAndAboutPopup::closeButtonAsksOnce()
{
    QFETCH(TipDialogAnswerer::Answer, answer);
    QFETCH(bool, closes);

    TipDialogAnswerer answerer(answer);
    QToolButton *closeButton = m_window->winTitle()->windowTitleButton(quillui::Close);
    QVERIFY(closeButton);
    auto clickClose = [closeButton] { QTest::mouseClick(closeButton, Qt::LeftButton); };

    QCOMPARE(runEventLoopAndRequest(m_window.data(), clickClose), closes ? 0 : kStillRunning);
    QCOMPARE(answerer.texts(), QStringList{kQuestion});
    QVERIFY(answerer.seen().constFirst().cancelVisible);
    QCOMPARE(answerer.seen().constFirst().parent.data(), m_window.data());
    QCOMPARE(m_window->isVisible(), !closes);

    if (!closes) {
        // A later close asks again, and OK then ends it.
        answerer.setAnswer(TipDialogAnswerer::Ok);
        QCOMPARE(runEventLoopAndRequest(m_window.data(), clickClose), 0);
        QCOMPARE(answerer.texts(), (QStringList{kQuestion, kQuestion}));
        QVERIFY(!m_window->isVisible());
    }
}

void tst_ExitAndAboutPopup::systemCloseAsks_data()
{
    QTest::addColumn<TipDialogAnswerer::Answer>("answer");
    QTest::addColumn<bool>("closes");
    QTest::newRow("OK") << TipDialogAnswerer::Ok << true;
    QTest::newRow("Cancel") << TipDialogAnswerer::Cancel << false;
}

void tst_ExitAndAboutPopup::systemCloseAsks()
{
    QFETCH(TipDialogAnswerer::Answer, answer);
    QFETCH(bool, closes);

    TipDialogAnswerer answerer(answer);

    // What Alt+F4 or the task bar delivers: a close request that did not come from our button.
    bool closed = false;
    const int result = runEventLoopAndRequest(m_window.data(), [&] { closed = m_window->close(); });
    QCOMPARE(result, closes ? 0 : kStillRunning);
    QCOMPARE(closed, closes);
    QCOMPARE(answerer.texts(), QStringList{kQuestion});
    QCOMPARE(m_window->isVisible(), !closes);
}

void tst_ExitAndAboutPopup::aboutPopupPlacedUnderTheTitleBar()
{
    auto *popup = m_window->findChild<AboutMenuDialog *>();
    QVERIFY(popup);
    QVERIFY(!popup->isVisible());
    QCOMPARE(popup->size(), QSize(312, 154));
    QCOMPARE(popup->findChild<QLabel *>(QStringLiteral("nameLabel"))->text(), QStringLiteral("Corvane"));

    QToolButton *aboutButton = m_window->winTitle()->windowTitleButton(quillui::About);
    QVERIFY(aboutButton);
    for (int round = 0; round < 2; ++round) {
        QTest::mouseClick(aboutButton, Qt::LeftButton);
        QVERIFY(popup->isVisible());
        const QPoint at = m_window->pos();
        QCOMPARE(popup->pos(), QPoint(at.x() + m_window->width() - 378, at.y() + 23));
        QVERIFY(QTest::qWaitForWindowActive(popup));

        // Clicking into the main window deactivates the popup, which hides; the next click shows the same one.
        m_window->activateWindow();
        QTRY_VERIFY(!popup->isVisible());
        QCOMPARE(m_window->findChildren<AboutMenuDialog *>(), QList<AboutMenuDialog *>{popup});
        m_window->move(m_window->pos() + QPoint(40, 30));
    }
}

void tst_ExitAndAboutPopup::f1OpensTheManual()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The hull has read no set-up file here: English, version type 0.
    const QString manual = dir.path() + QStringLiteral("/Standard/Bp/En/Lumaset User Manual B.PDF");
    QVERIFY(QDir().mkpath(QFileInfo(manual).absolutePath()));
    QFile file(manual);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    quillui::SetTargetPath(dir.path());

    auto *popup = m_window->findChild<AboutMenuDialog *>();
    QVERIFY(popup && !popup->isVisible());
    {
        UrlCatcher desktop;
        QTest::keyClick(m_window.data(), Qt::Key_F1);
        QCOMPARE(desktop.urls, QList<QUrl>{QUrl::fromLocalFile(manual)});
        QTest::keyClick(m_window.data(), Qt::Key_A);
        QCOMPARE(desktop.urls.size(), 1);
    }
    QVERIFY(!popup->isVisible());

    // Without the manual, F1 says so, over the main window.
    QVERIFY(file.remove());
    TipDialogAnswerer answerer(TipDialogAnswerer::Ok);
    QTest::keyClick(m_window.data(), Qt::Key_F1);
    quillui::SetTargetPath(QString());
    QCOMPARE(answerer.texts(), QStringList{QStringLiteral("No user manual found.")});
    QCOMPARE(answerer.seen().constFirst().parent.data(), m_window.data());
}

void tst_ExitAndAboutPopup::keysNeverReachTheBaseWindow_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::newRow("A") << Qt::Key_A;
    QTest::newRow("Escape") << Qt::Key_Escape;
    QTest::newRow("Return") << Qt::Key_Return;
    QTest::newRow("F2") << Qt::Key_F2;
}

void tst_ExitAndAboutPopup::keysNeverReachTheBaseWindow()
{
    QFETCH(Qt::Key, key);
    // The base handling ignores a key it has no use for, which hands it on; ours keeps every key.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(m_window.data(), &press);
    QVERIFY(press.isAccepted());
    QVERIFY(m_window->isVisible());
}

void tst_ExitAndAboutPopup::versionAndCheckUpdateComeFromThePopup()
{
    QCOMPARE(m_window->version(), QStringLiteral("v3.1.2.50buildDZP20211123006"));

    auto *popup = m_window->findChild<AboutMenuDialog *>();
    QVERIFY(popup);
    QSignalSpy relayed(m_window.data(), &LumasetTool::signalCheckUpdate);
    popup->findChild<QPushButton *>(QStringLiteral("checkUpdateBtn"))->click();
    QCOMPARE(relayed.count(), 1);
}

QTEST_MAIN(tst_ExitAndAboutPopup)
#include "tst_exitandaboutpopup.moc"

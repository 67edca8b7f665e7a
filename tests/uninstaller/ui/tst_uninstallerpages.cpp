/*
 * Drives the uninstaller's window and its two pages and checks texts, geometry, colours and the
 * handling of close requests. Progress travels as signalProcess on the single InstallProcessMgr:
 * some tests emit it themselves, others start a real removal with MainWindow::onUninstall() and
 * wait for the page's finished signal. The outcome tests skip the removal and call showOutcome()
 * on the completed page. Where no translator is installed, the expected texts are the bare
 * translation keys. The removal tests count on a sandbox with no registered installation, so a run
 * ends in a refusal.
 */
#include "InstallProcessMgr.h"
#include "InstallingPage.h"
#include "MainWindow.h"
#include "SandboxedTestMain.h"
#include "TestPaths.h"
#include "UnInstallCompletedPage.h"
#include "UpperWidget.h"

#include "TestPaths.h"

#include <QApplication>
#include <algorithm>
#include <QMetaEnum>
#include <QScopeGuard>
#include <QTranslator>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QTranslator>

using appinstaller::InstallingPage;
using appinstaller::InstallProcessMgr;
using appinstaller::MainWindow;
using appinstaller::UnInstallCompletedPage;

namespace {

// There is one instance for the whole process, so a signal emitted on it reaches every page and
// gate connected at that moment.
InstallProcessMgr *processMgr()
{
    return Base::CSingleton<InstallProcessMgr>::instance();
}

// The tests rely on the order of the pages: index 0 is the installing page, index 1 the completed
// page.
QStackedWidget *stackOf(MainWindow &window)
{
    return window.findChild<QStackedWidget *>(QStringLiteral("m_pInstallStackedWidget"));
}

// Both pages have a title bar with the same object names, so the search starts from one page. The
// page must contain m_pUpperWidget, since the result of the first search is used unchecked.
QPushButton *titleCloseOf(QWidget *page)
{
    return page->findChild<QWidget *>(QStringLiteral("m_pUpperWidget"))
        ->findChild<QPushButton *>(QStringLiteral("m_pCloseBtn"));
}

// Holds the removal worker at its first step until released, so that a test can act while it runs.
class WorkerGate final : public QObject
{
public:
    // The direct connection runs the lambda in the thread that emits the signal, so the worker
    // itself is what blocks. A queued connection would run it in the test's thread and hold up the
    // test instead.
    WorkerGate()
    {
        m_connection = connect(
            processMgr(), &InstallProcessMgr::signalProcess, this,
            [this](int iProcess, const QString &) {
                // Only step 0 is held. Other values pass straight through, which lets a test emit
                // a step such as 60 from its own thread without blocking itself.
                if (iProcess != 0)
                    return;
                // First the waiting test is told that the worker has arrived, then the worker
                // waits. The other way round, waitReached() would time out.
                m_reached.release();
                // Takes the one permit that open() ever gives, so a gate serves a single removal;
                // a second step 0 would find no permit left.
                m_open.acquire();
            },
            Qt::DirectConnection);
    }
    // Disconnecting first keeps later steps from entering the lambda. Opening then frees a worker
    // that is still held, for instance after a failed check left the test early.
    ~WorkerGate() override
    {
        disconnect(m_connection);
        open();
    }
    // Blocks the calling thread for up to 10 seconds without running its event loop, and returns
    // false if the worker never reached step 0.
    bool waitReached() { return m_reached.tryAcquire(1, 10000); }
    void open()
    {
        // A test opens the gate itself and the destructor does so again; the flag makes the second
        // call do nothing.
        if (!m_opened) {
            m_opened = true;
            m_open.release();
        }
    }

private:
    QMetaObject::Connection m_connection;
    // Both semaphores start at 0, so whichever side arrives first has to wait for the other.
    QSemaphore m_reached;
    QSemaphore m_open;
    bool m_opened = false;
};

} // namespace

class tst_UninstallerPages : public QObject
{
    Q_OBJECT

private slots:
    // The full bar is 642 wide: the 648 of its track less 3 at each end. Each width is that share
    // rounded down: 37 percent is 237.54 and gives 237, 60 percent is 385.2 and gives 385.
    void progressDisplay_data()
    {
        QTest::addColumn<int>("percent");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("barWidth");
        QTest::newRow("0") << 0 << "Removing the program files..."
                           << "0%" << 0;
        QTest::newRow("37, truncated") << 37 << "Removing the shortcuts..."
                                       << "37%" << 237;
        QTest::newRow("100") << 100 << "Uninstall complete"
                             << "100%" << 642;
        QTest::newRow("empty step text") << 60 << ""
                                         << "60%" << 385;
    }
    void progressDisplay()
    {
        QFETCH(int, percent);
        QFETCH(QString, step);
        QFETCH(QString, label);
        QFETCH(int, barWidth);
        InstallingPage page(nullptr);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        auto *track = page.findChild<QWidget *>(QStringLiteral("m_pWidgetProcessBar"));
        auto *bar = page.findChild<QFrame *>(QStringLiteral("frame"));
        auto *stepLabel = page.findChild<QLabel *>(QStringLiteral("m_pInstallingLabel"));
        auto *percentLabel = page.findChild<QLabel *>(QStringLiteral("m_pInstallProgressLabel"));
        QVERIFY(track && bar && stepLabel && percentLabel);
        QCOMPARE(track->width(), 648);
        // Before the first signal the bar has no width and the percentage no text, so the values
        // checked below must come from the signal.
        QCOMPARE(bar->width(), 0);
        QVERIFY(percentLabel->text().isEmpty());

        // Puts a known text in place so that the row with an empty step proves something: the
        // empty text has to replace this one instead of being ignored.
        stepLabel->setText(QStringLiteral("previous step"));
        emit processMgr()->signalProcess(percent, step);
        QCOMPARE(stepLabel->text(), step);
        QCOMPARE(percentLabel->text(), label);
        // The texts are compared at once, while the width gets time to settle, since a new size
        // may need the event loop.
        QTRY_COMPARE(bar->width(), barWidth);
        // The bar grows from the left end of its track.
        QCOMPARE(bar->x(), 3);
    }

    // Every step text of the shipped translations fits the step label's slot with room before the percentage, so
    // the percentage stays where the layout puts it and never runs into the text.
    void stepTextsFitTheirSlot_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << QStringLiteral("en");
        QTest::newRow("Chinese") << QStringLiteral("zh");
    }
    void stepTextsFitTheirSlot()
    {
        QFETCH(QString, language);
        QTranslator translator;
        QVERIFY(translator.load(QStringLiteral("uninstaller_%1.qm").arg(language),
                                TestPaths::binFile(QStringLiteral("translations/"))));
        // The translator goes in before the window is built, so texts set during construction are
        // translated too.
        QCoreApplication::installTranslator(&translator);
        // Runs on every way out, including a failed check. It is declared after the translator and
        // before the window, so the window goes first, then the translator is removed from the
        // application, and last it is destroyed.
        const auto uninstall = qScopeGuard([&translator] { QCoreApplication::removeTranslator(&translator); });
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QWidget *page = stackOf(window)->widget(0);
        auto *stepLabel = page->findChild<QLabel *>(QStringLiteral("m_pInstallingLabel"));
        auto *percentLabel = page->findChild<QLabel *>(QStringLiteral("m_pInstallProgressLabel"));
        // The slot is the label's minimum width. With the gap of 8, a text may measure at most 152
        // of the 160 pixels.
        const int slot = stepLabel->minimumWidth();
        QCOMPARE(slot, 160);
        constexpr int gap = 8;
        const char *steps[] = {"BeganToUnloadWkJrSaJaAq", "DeleteShortcutULXVgdVTs", "ClearTheRegistryeuyqTkYHjj",
                               "Uninstalled", "ClosesWhenDoneRqTzMw"};
        // Runs through 0, 30, 60, 90 and, capped from 120, 100, so the percentage is laid out with
        // one, two and three digits.
        int percent = 0;
        // The comparison with steps[4] is one of pointers, not of characters. It works because
        // step is copied from that same array.
        for (const char *step : steps) {
            // The last one is what the step line says once a close was asked for during the removal.
            const QString text = step == steps[4] ? QCoreApplication::translate("appinstaller::InstallingPage", step)
                                                  : QCoreApplication::translate("QObject", step);
            // A missing translation gives back the key, and measuring the key would say nothing
            // about the shipped text.
            QVERIFY2(text != QLatin1String(step), step);
            emit processMgr()->signalProcess(percent, text);
            percent = std::min(percent + 30, 100);
            // New label texts only request a layout. Activating it and delivering the posted
            // requests brings the positions up to date before they are read.
            page->layout()->activate();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            const int textWidth = stepLabel->fontMetrics().horizontalAdvance(text);
            QVERIFY2(textWidth + gap <= slot, qPrintable(QStringLiteral("\"%1\" is %2 px").arg(text).arg(textWidth)));
            // The percentage must begin exactly where the slot ends; a step label that had grown
            // with its text would push it to the right.
            QCOMPARE(percentLabel->x(), stepLabel->x() + slot);
        }
    }

    void windowIsAFramelessTranslucentPanel()
    {
        MainWindow window;
        // The window is the 720 x 480 panel with a margin of 12 on each side: 720 + 24 = 744 and
        // 480 + 24 = 504. The margin leaves room for the shadow, whose blur radius is also 12.
        QCOMPARE(window.size(), QSize(744, 504));
        // Equal minimum and maximum sizes mean that the user cannot resize the window.
        QCOMPARE(window.minimumSize(), window.maximumSize());
        QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(window.testAttribute(Qt::WA_TranslucentBackground));
        // Building the window does not show it; that is left to the caller.
        QVERIFY(!window.isVisible());

        QStackedWidget *stack = stackOf(window);
        QVERIFY(stack);
        QCOMPARE(stack->count(), 2);
        QVERIFY(qobject_cast<InstallingPage *>(stack->widget(0)));
        QVERIFY(qobject_cast<UnInstallCompletedPage *>(stack->widget(1)));
        QCOMPARE(stack->currentIndex(), 0);

        auto *shadow = qobject_cast<QGraphicsDropShadowEffect *>(stack->graphicsEffect());
        QVERIFY(shadow);
        QCOMPARE(shadow->blurRadius(), 12.0);
        QCOMPARE(shadow->color(), QColor(0, 0, 0, 114));
        QCOMPARE(shadow->offset(), QPointF(0, 0));

        // The layout gives the stack its final place when the window is shown, so the geometry is
        // compared only afterwards.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(stack->geometry(), QRect(12, 12, 720, 480));
    }

    // The compiled-in style sheet reaches the widgets it names by their class and object names.
    void styleSheetApplies()
    {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QWidget *completed = stackOf(window)->widget(1);
        auto *info = completed->findChild<QLabel *>(QStringLiteral("m_pInstallInfoLabel"));
        QVERIFY(info);
        // The completed page is not the current one, so its label has not been shown yet. Qt
        // applies style sheet fonts and colours when a widget is polished, and this call forces
        // that.
        info->ensurePolished();
        QCOMPARE(info->palette().color(QPalette::WindowText), QColor(0x02, 0xBF, 0x0F));
        QCOMPARE(info->font().pixelSize(), 20);
        QVERIFY(info->font().bold());

        auto *step = stackOf(window)->widget(0)->findChild<QLabel *>(QStringLiteral("m_pInstallingLabel"));
        step->ensurePolished();
        QCOMPARE(step->font().pixelSize(), 14);
        // The last value is the alpha: 178 of 255 is about 70 percent black.
        QCOMPARE(step->palette().color(QPalette::WindowText), QColor(0, 0, 0, 178));
    }

    void removalEndsOnTheCompletedPage()
    {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QStackedWidget *stack = stackOf(window);
        auto *page = qobject_cast<InstallingPage *>(stack->widget(0));
        auto *cancel = page->findChild<QPushButton *>(QStringLiteral("m_pCancelBtn"));
        QVERIFY(cancel->isVisible());
        // Both spies are set up before the removal starts, or the worker's early signals could be
        // missed.
        QSignalSpy progress(processMgr(), &InstallProcessMgr::signalProcess);
        QSignalSpy finished(page, &InstallingPage::signalunInstallFinished);

        window.onUninstall();
        // Checked without running the event loop, so the button has to be hidden within
        // onUninstall() itself.
        QVERIFY(!cancel->isVisible());
        // Runs the event loop while the worker is busy, so that what it reports can reach the
        // page. After 10 seconds without the signal the test fails.
        QVERIFY(finished.wait(10000));
        QCOMPARE(stack->currentIndex(), 1);
        // Nothing is registered in this test's sandbox: the location is refused after the first step.
        QCOMPARE(progress.count(), 1);
        // The one recorded step is 0, so the run stopped before any later step was reported.
        QCOMPARE(progress.last().at(0).toInt(), 0);
        // A refused removal is expected to give exit code 2.
        QCOMPARE(window.removalExitCode(), 2);

        QWidget *completed = stack->currentWidget();
        auto *icon = completed->findChild<QPushButton *>(QStringLiteral("m_pIconToolBtn"));
        QVERIFY(icon && icon->isVisible());
        QCOMPARE(icon->size(), QSize(32, 32));
        QCOMPARE(completed->findChild<QLabel *>(QStringLiteral("m_pInstallInfoLabel"))->text(),
                 QStringLiteral("NothingWasRemovedRvKtzQe"));
        QCOMPARE(completed->findChild<QLabel *>(QStringLiteral("m_pDetailLabel"))->text(),
                 QStringLiteral("NoInstallFolderRecordedUzPqLm"));
        QCOMPARE(completed->findChild<QPushButton *>(QStringLiteral("m_pCompletedBtn"))->text(),
                 QStringLiteral("Completed"));
        // The window stays open after the removal, so the result can be read until it is closed.
        QVERIFY(window.isVisible());
    }

    // What the completed page says for each way a removal can end; the warning look for anything left to the user.
    void outcomeShown_data()
    {
        // Each row feeds showOutcome() and gives the headline, fragments of the detail text and
        // the expected look. The outcome decides the headline; for refusals and for removals that
        // took nothing away, the reason decides the detail.
        QTest::addColumn<InstallProcessMgr::Outcome>("outcome");
        QTest::addColumn<InstallProcessMgr::Reason>("reason");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QStringList>("detailParts"); // empty: no detail shown
        QTest::addColumn<bool>("warning");
        const QString location = QStringLiteral("/opt/Corvane");
        const InstallProcessMgr::Reason none = InstallProcessMgr::NoReason;
        QTest::newRow("removed") << InstallProcessMgr::Removed << none << QStringList() << QStringLiteral("Uninstalled")
                                 << QStringList() << false;
        QTest::newRow("partly, one path")
            << InstallProcessMgr::PartlyRemoved << none << QStringList{location + QStringLiteral("/locked.dll")}
            << QStringLiteral("SomeFilesRemainXbqPdfReTc")
            << QStringList{QStringLiteral("TheseFilesRemainQnWbEr"), QStringLiteral("/opt/Corvane/locked.dll")} << true;
        // Four paths are passed but two are shown, joined by a line break. A no-break space and an
        // ellipsis after the second stand for the other two and cannot wrap onto a line of their
        // own.
        QTest::newRow("partly, more paths than shown") << InstallProcessMgr::PartlyRemoved << none
                                                       << QStringList{QStringLiteral("/a/1"), QStringLiteral("/a/2"),
                                                                      QStringLiteral("/a/3"), QStringLiteral("/a/4")}
                                                       << QStringLiteral("SomeFilesRemainXbqPdfReTc")
                                                       << QStringList{QStringLiteral("/a/1<br>/a/2\u00a0…")} << true;
        // The detail is shown as rich text, so markup characters in a path must be escaped;
        // otherwise the path would appear as a bold x without its tags.
        QTest::newRow("partly, a path with markup")
            << InstallProcessMgr::PartlyRemoved << none << QStringList{QStringLiteral("/a/<b>x</b>")}
            << QStringLiteral("SomeFilesRemainXbqPdfReTc") << QStringList{QStringLiteral("/a/&lt;b&gt;x&lt;/b&gt;")}
            << true;
        // The folder went; a shortcut and the registration stayed.
        QTest::newRow("partly, a shortcut and the registration")
            << InstallProcessMgr::PartlyRemoved << none
            << QStringList{QStringLiteral("/home/u/Desktop/Corvane.lnk"),
                           QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\{A}")}
            << QStringLiteral("SomeFilesRemainXbqPdfReTc")
            << QStringList{QStringLiteral("/home/u/Desktop/Corvane.lnk<br>HKEY_LOCAL_MACHINE\\SOFTWARE\\{A}")} << true;
        // Nothing is left for the user to do: the success look, with what goes at the restart.
        QTest::newRow("removed at the next restart")
            << InstallProcessMgr::RemovedAtRestart << none << QStringList{location + QStringLiteral("/uninstaller.exe")}
            << QStringLiteral("RemovedAtRestartKdVnTqWs")
            << QStringList{QStringLiteral("TheseFilesGoAtRestartPmYcRx"),
                           QStringLiteral("/opt/Corvane/uninstaller.exe")}
            << false;
        // With no paths to list, the introductory text must still appear.
        QTest::newRow("partly, nothing named")
            << InstallProcessMgr::PartlyRemoved << none << QStringList() << QStringLiteral("SomeFilesRemainXbqPdfReTc")
            << QStringList{QStringLiteral("TheseFilesRemainQnWbEr")} << true;
        // A folder that is already gone counts as success: the usual headline without the warning
        // look, plus a detail that explains it.
        QTest::newRow("folder not found")
            << InstallProcessMgr::NotFound << none << QStringList() << QStringLiteral("Uninstalled")
            << QStringList{QStringLiteral("FolderNotFoundHqZsWcMe")} << false;
        QTest::newRow("refused, not proven") << InstallProcessMgr::Refused << InstallProcessMgr::NotProven
                                             << QStringList() << QStringLiteral("NothingWasRemovedRvKtzQe")
                                             << QStringList{QStringLiteral("FolderNotConfirmedJfWmYsHa")} << true;
        QTest::newRow("refused, protected") << InstallProcessMgr::Refused << InstallProcessMgr::Protected
                                            << QStringList() << QStringLiteral("NothingWasRemovedRvKtzQe")
                                            << QStringList{QStringLiteral("FolderProtectedTxBnVqLe")} << true;
        QTest::newRow("refused, nothing recorded")
            << InstallProcessMgr::Refused << InstallProcessMgr::NoLocation << QStringList()
            << QStringLiteral("NothingWasRemovedRvKtzQe")
            << QStringList{QStringLiteral("NoInstallFolderRecordedUzPqLm")} << true;
        QTest::newRow("nothing removed, no rights") << InstallProcessMgr::NothingRemoved << InstallProcessMgr::NoRights
                                                    << QStringList() << QStringLiteral("NothingWasRemovedRvKtzQe")
                                                    << QStringList{QStringLiteral("FolderNoRightsKcWqPzFa")} << true;
        QTest::newRow("nothing removed, read-only") << InstallProcessMgr::NothingRemoved << InstallProcessMgr::ReadOnly
                                                    << QStringList() << QStringLiteral("NothingWasRemovedRvKtzQe")
                                                    << QStringList{QStringLiteral("FolderReadOnlyDvMsYtRg")} << true;
    }
    void outcomeShown()
    {
        QFETCH(InstallProcessMgr::Outcome, outcome);
        QFETCH(InstallProcessMgr::Reason, reason);
        QFETCH(QStringList, left);
        QFETCH(QString, headline);
        QFETCH(QStringList, detailParts);
        QFETCH(bool, warning);
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *completed = qobject_cast<UnInstallCompletedPage *>(stackOf(window)->widget(1));
        QVERIFY(completed);
        completed->showOutcome(outcome, reason, QStringLiteral("/opt/Corvane"), left);
        // A widget on a hidden page is never visible, so the completed page must be made current
        // before detail->isVisible() means anything.
        stackOf(window)->setCurrentWidget(completed);
        auto *info = completed->findChild<QLabel *>(QStringLiteral("m_pInstallInfoLabel"));
        auto *detail = completed->findChild<QLabel *>(QStringLiteral("m_pDetailLabel"));
        QCOMPARE(info->text(), headline);
        QCOMPARE(detail->isVisible(), !detailParts.isEmpty());
        for (const QString &part : qAsConst(detailParts))
            QVERIFY2(detail->text().contains(part), qPrintable(detail->text()));
        // Every line of the detail must be on the page, none cut off at its bottom.
        if (detail->isVisible()) {
            // A label that wraps needs a height that depends on its width; for one that does not,
            // the size hint is the measure.
            const int needed =
                detail->hasHeightForWidth() ? detail->heightForWidth(detail->width()) : detail->sizeHint().height();
            QVERIFY2(detail->height() >= needed,
                     qPrintable(QStringLiteral("%1 < %2").arg(detail->height()).arg(needed)));
        }
        info->ensurePolished();
        const QColor success(0x02, 0xBF, 0x0F);
        // The headline's colour tells the two looks apart. Any colour but the success green counts
        // as a warning, and the comparison with the column checks both directions.
        QCOMPARE(info->palette().color(QPalette::WindowText) != success, warning);
    }

    // Every outcome's text, as the translations word it, fits the page with a long location and paths, in both
    // languages.
    void outcomeTextsFit_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<InstallProcessMgr::Outcome>("outcome");
        QTest::addColumn<InstallProcessMgr::Reason>("reason");
        // Removed is not in the list, as it shows no detail that could overflow. The eight pairs
        // in two languages make sixteen rows.
        const QList<QPair<InstallProcessMgr::Outcome, InstallProcessMgr::Reason>> outcomes{
            {InstallProcessMgr::NotFound, InstallProcessMgr::NoReason},
            {InstallProcessMgr::PartlyRemoved, InstallProcessMgr::NoReason},
            {InstallProcessMgr::RemovedAtRestart, InstallProcessMgr::NoReason},
            {InstallProcessMgr::Refused, InstallProcessMgr::NoLocation},
            {InstallProcessMgr::Refused, InstallProcessMgr::NotProven},
            {InstallProcessMgr::Refused, InstallProcessMgr::Protected},
            {InstallProcessMgr::NothingRemoved, InstallProcessMgr::NoRights},
            {InstallProcessMgr::NothingRemoved, InstallProcessMgr::ReadOnly}};
        for (const char *language : {"en", "zh"}) {
            for (const auto &outcome : outcomes) {
                // The enum keys name the row, so a failure tells the language, outcome and reason
                // without any numbers to look up.
                QTest::addRow("%s, %s, %s", language,
                              QMetaEnum::fromType<InstallProcessMgr::Outcome>().valueToKey(outcome.first),
                              QMetaEnum::fromType<InstallProcessMgr::Reason>().valueToKey(outcome.second))
                    << QString::fromLatin1(language) << outcome.first << outcome.second;
            }
        }
    }
    void outcomeTextsFit()
    {
        QFETCH(QString, language);
        QFETCH(InstallProcessMgr::Outcome, outcome);
        QFETCH(InstallProcessMgr::Reason, reason);
        QTranslator translator;
        QVERIFY(translator.load(TestPaths::binFile(QStringLiteral("translations/uninstaller_%1.qm").arg(language))));
        QVERIFY(QCoreApplication::installTranslator(&translator));
        const auto uninstall = qScopeGuard([&translator] { QCoreApplication::removeTranslator(&translator); });
        // The location has 5 + 160 + 8 = 173 characters, and the first path below adds 121 more.
        // The long runs of one letter offer no spaces to wrap at, which makes this a hard case for
        // the layout.
        const QString location = QStringLiteral("/opt/") + QString(160, QLatin1Char('x')) + QStringLiteral("/Corvane");
        const QStringList left{location + QStringLiteral("/") + QString(120, QLatin1Char('a')),
                               location + QStringLiteral("/b.so"), location + QStringLiteral("/c.so")};

        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *completed = qobject_cast<UnInstallCompletedPage *>(stackOf(window)->widget(1));
        completed->showOutcome(outcome, reason, location, left);
        stackOf(window)->setCurrentWidget(completed);
        // Delivers the pending layout work, so that the sizes read below belong to the new text.
        QCoreApplication::processEvents();
        auto *info = completed->findChild<QLabel *>(QStringLiteral("m_pInstallInfoLabel"));
        auto *detail = completed->findChild<QLabel *>(QStringLiteral("m_pDetailLabel"));
        // Translated, not the key.
        QVERIFY2(!detail->text().contains(QStringLiteral("Qn")) && !info->text().contains(QStringLiteral("Rv")),
                 qPrintable(detail->text()));
        // The height the wrapped text needs at the label's present width; a smaller label would
        // cut off its last lines.
        const int needed = detail->heightForWidth(detail->width());
        QVERIFY2(detail->height() >= needed, qPrintable(QStringLiteral("%1 < %2").arg(detail->height()).arg(needed)));
        // Inside the page, above its button.
        auto *button = completed->findChild<QPushButton *>(QStringLiteral("m_pCompletedBtn"));
        // Label and button are both converted to the page's coordinates, as their own positions
        // count from their parents and might not be comparable.
        const QRect detailOnPage(detail->mapTo(completed, QPoint(0, 0)), detail->size());
        QVERIFY(detailOnPage.bottom() < button->mapTo(completed, QPoint(0, 0)).y());
    }

    // Paths too long for the page are shortened in the middle so that each keeps to one line, the last one with
    // the marker that more paths stayed.
    void leftPathsKeepToOneLineEach()
    {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *completed = qobject_cast<UnInstallCompletedPage *>(stackOf(window)->widget(1));
        // Each path has 169 characters with its digit. The digits 1 to 3 come last, where
        // shortening in the middle leaves them, so the end of the text shows which path was the
        // last one listed.
        const QString path = QStringLiteral("/opt/Corvane/") + QString(60, QLatin1Char('d')) + QLatin1Char('/')
                             + QString(90, QLatin1Char('f')) + QStringLiteral(".dll");
        completed->showOutcome(InstallProcessMgr::PartlyRemoved, InstallProcessMgr::NoReason,
                               QStringLiteral("/opt/Corvane"),
                               {path + QLatin1Char('1'), path + QLatin1Char('2'), path + QLatin1Char('3')});
        stackOf(window)->setCurrentWidget(completed);
        auto *detail = completed->findChild<QLabel *>(QStringLiteral("m_pDetailLabel"));
        // Of the three paths the second is the last one shown, with the marker behind it, and its
        // ending has survived the shortening.
        QVERIFY(detail->text().endsWith(QStringLiteral("2\u00a0…")));
        QVERIFY(detail->text().contains(QStringLiteral("…")));
        // The same label with three short lines: as high as the header and two path lines.
        QLabel reference;
        reference.setFont(detail->font());
        reference.setWordWrap(true);
        reference.setTextFormat(Qt::RichText);
        reference.setText(QStringLiteral("TheseFilesRemainQnWbEr<br>/a<br>/b"));
        // Both labels are measured at the same width. A path that wrapped onto a second line would
        // make the real label higher than the reference.
        QCOMPARE(detail->heightForWidth(detail->width()), reference.heightForWidth(detail->width()));
    }

    // Covers both close buttons of the completed page and the title bar's button of the first page
    // while no removal is running. Each has to close the window at once.
    void closeRequests_data()
    {
        QTest::addColumn<bool>("afterRemoval");
        QTest::addColumn<bool>("titleClose");
        QTest::newRow("Completed") << true << false;
        QTest::newRow("completed page title close") << true << true;
        QTest::newRow("installing page title close, nothing running") << false << true;
    }
    void closeRequests()
    {
        QFETCH(bool, afterRemoval);
        QFETCH(bool, titleClose);
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QStackedWidget *stack = stackOf(window);
        if (afterRemoval) {
            // The stack returns a plain QWidget pointer, so the signal is named by its text and
            // looked up at run time; the typed form would need a cast to InstallingPage.
            QSignalSpy finished(stack->widget(0), SIGNAL(signalunInstallFinished()));
            window.onUninstall();
            QVERIFY(finished.wait(10000));
        }
        // After a removal this is the completed page, otherwise still the installing page.
        QWidget *page = stack->currentWidget();
        QPushButton *button =
            titleClose ? titleCloseOf(page) : page->findChild<QPushButton *>(QStringLiteral("m_pCompletedBtn"));
        QVERIFY(button && button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        // Checked right after the click without waiting: with no worker running there is nothing
        // to defer the close for.
        QVERIFY(!window.isVisible());
    }

    // A close request during the removal keeps the window (and the running worker) until the worker has ended.
    void closeWhileRemovingIsDeferred()
    {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *page = qobject_cast<InstallingPage *>(stackOf(window)->widget(0));
        // Declared after the window, so it is destroyed first. If a check fails, the worker is
        // released before the window is torn down.
        WorkerGate gate;
        window.onUninstall();
        // From here the worker is held at step 0, so the removal cannot end before the gate opens.
        QVERIFY(gate.waitReached());
        QVERIFY(page->isUnInstalling());

        auto *stepLabel = page->findChild<QLabel *>(QStringLiteral("m_pInstallingLabel"));
        QTest::mouseClick(titleCloseOf(page), Qt::LeftButton);
        QVERIFY(window.isVisible());
        QVERIFY(window.isClosePending());
        // The click is acknowledged on screen, and a later step does not take the acknowledgement away.
        QCOMPARE(stepLabel->text(), QStringLiteral("ClosesWhenDoneRqTzMw"));
        // Emitted from the test's own thread; the gate lets 60 pass, so this does not block.
        emit processMgr()->signalProcess(60, QStringLiteral("ClearTheRegistryeuyqTkYHjj"));
        QCOMPARE(stepLabel->text(), QStringLiteral("ClosesWhenDoneRqTzMw"));
        // close() returns false when the window turns the request down, so asking again in this
        // way must not get round the deferral either.
        QVERIFY(!window.close());
        QVERIFY(window.isVisible());
        QCOMPARE(stackOf(window)->currentIndex(), 0);

        gate.open();
        // The event loop has to run for the worker's end to arrive; only then is the remembered
        // close request carried out and its flag cleared.
        QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 10000);
        QVERIFY(!page->isUnInstalling());
        QVERIFY(!window.isClosePending());
    }

    void cancelButtonAsksThenSignals()
    {
        InstallingPage page(nullptr);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QSignalSpy cancelled(&page, &InstallingPage::signalCancelInstall);
        QString question;
        // The click below does not return while the question is open, so the answer is scheduled
        // beforehand. The timer fires inside the dialog's own event loop, reads the text and
        // closes the dialog with Escape. If no dialog appeared, question would stay empty and the
        // comparison would fail.
        QTimer::singleShot(0, this, [&question] {
            if (QWidget *dialog = QApplication::activeModalWidget()) {
                if (auto *text = dialog->findChild<QLabel *>(QStringLiteral("OrvixDialogContentLabel")))
                    question = text->text();
                QTest::keyClick(dialog, Qt::Key_Escape);
            }
        });
        QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("m_pCancelBtn")), Qt::LeftButton);
        QCOMPARE(question, QStringLiteral("ConfirmUninstallOemAjtmnj"));
        // Leaving the dialog with Escape is expected to give exactly one signalCancelInstall, and
        // no removal may have started.
        QCOMPARE(cancelled.count(), 1);
        QVERIFY(!page.isUnInstalling());
    }
};

CORVANE_SANDBOXED_TEST_MAIN(tst_UninstallerPages)
#include "tst_uninstallerpages.moc"

/*
 * Runs UpgradeWiring against a fake host and checks when it looks for an update, shows a bubble,
 * opens the dialog or starts an upgrade. Host holds the answers the hooks give and counts the
 * calls they receive; its check hook reports the outcome straight back through onUpdateCheckOver,
 * so a whole run finishes inside one call. The tests enter through onShowInquiry for an automatic
 * check and onCheckRequested for the user's, then compare the counters and the flag. Each test
 * declares the Host before the wiring and sets the self pointer before the first request.
 */
#include "UpgradeWiring.h"

#include <QtTest>

namespace {
// A window whose halves truncate: 1001 / 2 = 500, 799 / 2 = 399.
const QRect kWindow(100, 50, 1001, 799);
// Works out at (445, 389): the window's top-left corner plus its truncated halves, less a fixed
// offset. Rounding a half up would move the expected point by one pixel.
const QPoint kBubbleAt(100 + 500 - 155, 50 + 399 - 60);
} // namespace

// What the host did, as the fakes behind the hooks saw it.
struct Host
{
    bool noPrompt = false;
    int versionType = 0;
    bool isNeedUpdate = false;
    QString newVersion;
    int dialogResult = 0;

    int checks = 0;
    int dialogs = 0;
    int upgrades = 0;
    QList<QPair<QPoint, QString>> bubbles;

    // The wiring takes its hooks at construction, but the check hook needs the wiring, so the
    // caller passes the address of a pointer and fills it in afterwards. The hooks capture the
    // address of this Host, which must therefore stay in place for as long as they are in use.
    UpgradeWiring::Hooks hooks(UpgradeWiring **wiring)
    {
        UpgradeWiring::Hooks hooks;
        hooks.noPrompt = [this] { return noPrompt; };
        hooks.newVersion = [this] { return newVersion; };
        hooks.versionType = [this] { return versionType; };
        hooks.checkForUpdate = [this, wiring] {
            ++checks;
            (*wiring)->onUpdateCheckOver(isNeedUpdate);
        };
        hooks.execDialog = [this] {
            ++dialogs;
            return dialogResult;
        };
        hooks.upgrade = [this] { ++upgrades; };
        hooks.windowGeometry = [] { return kWindow; };
        hooks.showBubble = [this](const QPoint &at, const QString &text) { bubbles.append({at, text}); };
        return hooks;
    }
};

class tst_UpgradeWiring final : public QObject
{
    Q_OBJECT

private slots:
    void handlers_data();
    void handlers();
    void bubbleOnlyOnceForAUserCheck();
    void flagKeptAfterAFoundVersionUntilTheNextAutomaticCheck();
    void requestsWhileBusyAreDropped();
};

void tst_UpgradeWiring::handlers_data()
{
    QTest::addColumn<bool>("userRequested");
    QTest::addColumn<int>("versionType");
    QTest::addColumn<bool>("noPrompt");
    QTest::addColumn<bool>("isNeedUpdate");
    QTest::addColumn<QString>("newVersion");
    QTest::addColumn<int>("dialogResult");
    // What the user sees and the flag afterwards.
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("bubble");
    QTest::addColumn<bool>("dialog");
    QTest::addColumn<bool>("upgraded");
    QTest::addColumn<bool>("flagAfter");

    //                                               user  type  noPr   need   version    res  check bubble dialog upgr  flag
    QTest::newRow("auto, nothing new") << false << 0 << false << false << "" << 0 << true << false << false << false
                                       << false;
    QTest::newRow("auto, found, upgrade")
        << false << 0 << false << true << "V3.1.3.0" << 1 << true << false << true << true << false;
    QTest::newRow("auto, found, cancel") << false << 0 << false << true << "V3.1.3.0" << 0 << true << false << true
                                         << false << false;
    // The text "V" holds no number, and then no dialog opens although an update was reported.
    QTest::newRow("auto, found, empty number")
        << false << 0 << false << true << "V" << 1 << true << false << false << false << false;
    // "No Prompt", or a version type other than 0 as in the next two rows, stops an automatic
    // check before it starts, so the update on offer here goes unnoticed.
    QTest::newRow("auto, no prompt") << false << 0 << true << true << "V3.1.3.0" << 1 << false << false << false
                                     << false << false;
    QTest::newRow("auto, other version type")
        << false << 1 << false << true << "V3.1.3.0" << 1 << false << false << false << false << false;
    QTest::newRow("auto, other type, no prompt")
        << false << 3 << true << false << "" << 0 << false << false << false << false << false;
    QTest::newRow("user, nothing new") << true << 0 << false << false << "" << 0 << true << true << false << false
                                       << false;
    // A user's request ignores both settings: with type 1 and "No Prompt" the check still runs,
    // and finding nothing is answered with a bubble.
    QTest::newRow("user, other type, no prompt, nothing new")
        << true << 1 << true << false << "" << 0 << true << true << false << false << false;
    // The flag stays set after a found version, whereas finding nothing clears it.
    QTest::newRow("user, no prompt, found")
        << true << 0 << true << true << "V3.1.3.0" << 1 << true << false << true << true << true;
    QTest::newRow("user, other type, found, cancel")
        << true << 2 << false << true << "V3.1.3.0" << 0 << true << false << true << false << true;
    QTest::newRow("user, found, empty number")
        << true << 0 << false << true << "V" << 1 << true << false << false << false << true;
}

void tst_UpgradeWiring::handlers()
{
    QFETCH(bool, userRequested);
    QFETCH(int, versionType);
    QFETCH(bool, noPrompt);
    QFETCH(bool, isNeedUpdate);
    QFETCH(QString, newVersion);
    QFETCH(int, dialogResult);

    Host host;
    host.versionType = versionType;
    host.noPrompt = noPrompt;
    host.isNeedUpdate = isNeedUpdate;
    host.newVersion = newVersion;
    host.dialogResult = dialogResult;
    UpgradeWiring *self = nullptr;
    UpgradeWiring wiring(host.hooks(&self));
    self = &wiring;

    if (userRequested)
        wiring.onCheckRequested();
    else
        wiring.onShowInquiry();

    QTEST(host.checks == 1, "checked");
    QTEST(!host.bubbles.isEmpty(), "bubble");
    QTEST(host.dialogs == 1, "dialog");
    QTEST(host.upgrades == 1, "upgraded");
    QTEST(wiring.userRequestedCheck(), "flagAfter");
    // The comparisons above turn counts into yes or no, and a count of 2 would read as no; this
    // rules out repeated calls.
    QVERIFY(host.checks <= 1 && host.dialogs <= 1 && host.upgrades <= 1 && host.bubbles.size() <= 1);
    if (!host.bubbles.isEmpty()) {
        QCOMPARE(host.bubbles.first().first, kBubbleAt);
        QCOMPARE(host.bubbles.first().second, QStringLiteral("Currently the latest version."));
    }
}

void tst_UpgradeWiring::bubbleOnlyOnceForAUserCheck()
{
    Host host;
    UpgradeWiring *self = nullptr;
    UpgradeWiring wiring(host.hooks(&self));
    self = &wiring;

    wiring.onCheckRequested();
    QCOMPARE(host.bubbles.size(), 1);
    QVERIFY(!wiring.userRequestedCheck());
    // A later outcome nobody asked for, and a later automatic check, stay silent.
    wiring.onUpdateCheckOver(false);
    wiring.onShowInquiry();
    // One check from each handler; the direct onUpdateCheckOver call adds none.
    QCOMPARE(host.checks, 2);
    QCOMPARE(host.bubbles.size(), 1);
}

void tst_UpgradeWiring::flagKeptAfterAFoundVersionUntilTheNextAutomaticCheck()
{
    Host host;
    // Prompting is off, so the dialogs below can open only because the request counts as the
    // user's.
    host.noPrompt = true;
    host.isNeedUpdate = true;
    host.newVersion = QStringLiteral("V3.1.3.0");
    UpgradeWiring *self = nullptr;
    UpgradeWiring wiring(host.hooks(&self));
    self = &wiring;

    wiring.onCheckRequested();
    QCOMPARE(host.dialogs, 1);
    QVERIFY(wiring.userRequestedCheck());
    // Still flagged: a further outcome is treated as the user's and opens the dialog despite "No Prompt".
    wiring.onUpdateCheckOver(true);
    QCOMPARE(host.dialogs, 2);

    // The next automatic check clears the flag; with prompting on it runs and finds nothing: no bubble.
    host.noPrompt = false;
    host.isNeedUpdate = false;
    wiring.onShowInquiry();
    QCOMPARE(host.checks, 2);
    QVERIFY(!wiring.userRequestedCheck());
    QVERIFY(host.bubbles.isEmpty());
}

void tst_UpgradeWiring::requestsWhileBusyAreDropped()
{
    // The plug-in's request can arrive while the check waits for the server, or while the dialog runs.
    Host host;
    host.isNeedUpdate = true;
    host.newVersion = QStringLiteral("V3.1.3.0");
    UpgradeWiring *self = nullptr;
    UpgradeWiring::Hooks hooks = host.hooks(&self);
    // A copy of the counting hook, so that the wrapper can still call it after trying a nested
    // request. The dialog hook is wrapped in the same way.
    const auto check = hooks.checkForUpdate;
    // The nested automatic request has to be dropped: if served, it would run this hook again,
    // which would ask again, without end.
    hooks.checkForUpdate = [&self, check] {
        self->onShowInquiry();
        check();
    };
    const auto dialog = hooks.execDialog;
    hooks.execDialog = [&self, dialog] {
        self->onShowInquiry();
        self->onCheckRequested();
        return dialog();
    };
    UpgradeWiring wiring(hooks);
    self = &wiring;

    wiring.onCheckRequested();
    QCOMPARE(host.checks, 1);
    QCOMPARE(host.dialogs, 1);
    // A served automatic check clears the flag, so finding it still set shows that the
    // onShowInquiry calls did not get through.
    QVERIFY(wiring.userRequestedCheck());

    // Once it is over, requests are served again.
    host.isNeedUpdate = false;
    wiring.onCheckRequested();
    QCOMPARE(host.checks, 2);
    QCOMPARE(host.bubbles.size(), 1);
}

// No application object is created; the tests manage without one because the hooks stand in for
// the window, the dialog and the bubble.
QTEST_APPLESS_MAIN(tst_UpgradeWiring)
#include "tst_upgradewiring.moc"

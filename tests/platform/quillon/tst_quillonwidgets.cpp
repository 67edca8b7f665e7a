// The toolkit's windows and widgets as a user meets them: title bar, main window, dialog, bubble, helpers.
#include <quillon/BaseDialog.h>
#include <quillon/MultiStateLineEdit.h>
#include <quillon/PushButton.h>
#include <quillon/ShareTools.h>
#include <quillon/TargetPath.h>
#include <quillon/ToolMainWindow.h>
#include <quillon/WarningDialog.h>
#include <quillon/WindowTitle.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSizeGrip>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

// Drives the toolkit's widgets with synthetic clicks, hand-built mouse events and plain calls,
// then checks what can be seen from outside: object names, layout order, signals, window state and
// dialog results. QtTest runs the slots in the order they are declared, and a slot with a _data
// partner runs once per row of that partner's table. Widgets are built inside the test that uses
// them, so none passes from one test to the next. The target path, the message handler and the
// logging rules belong to the whole process instead, and the last test sets them back before it
// ends.
class tst_QuillonWidgets final : public QObject
{
    Q_OBJECT
private slots:
    void titleBarButtons();
    void titleBarSignalsLeaveClosingToTheReceiver();
    void maximizeAndDoubleClickToggle();
    void draggingTheTitleMovesTheWindow();
    void contentAreaHasNoLayoutAndTakesPolicies();
    void dialogSwitches_data();
    void dialogSwitches();
    void dialogResults_data();
    void dialogResults();
    void dialogKeepsRoomForAFormLayout();
    void bubbleGoesOnClickOrByItself();
    void reloadStyleAppliesRenamedSelectors();
    void targetPathAndDebugLine();
};

// Reads the order of the buttons from their indexes in the title's layout, so the window need not
// be shown. The chain to hold is first custom button, second custom button, About, Minimize,
// Maximize, Close.
void tst_QuillonWidgets::titleBarButtons()
{
    quillui::ToolMainWindow window;
    quillui::WindowTitle *title = window.winTitle();
    auto *first = new quillui::PushButton(title);
    auto *second = new quillui::PushButton(title);
    title->addCustomButton(first);
    title->addCustomButton(second);

    auto *row = qobject_cast<QHBoxLayout *>(title->layout());
    QVERIFY(row);
    const QList<int> ids{quillui::About, quillui::Minimize, quillui::Maximize, quillui::Close};
    // Pins the numbers behind the enumerators as well as their order; renumbering them fails here
    // even if the title bar still looks the same.
    QCOMPARE(ids, (QList<int>{1, 2, 3, 4}));
    QStringList names;
    int previous = row->indexOf(second);
    QVERIFY(row->indexOf(first) < previous);
    for (int id : ids) {
        QToolButton *button = title->windowTitleButton(quillui::WindowTitleButton(id));
        QVERIFY(button);
        // indexOf() answers -1 for a widget that is not in the layout, so a button that exists but
        // was never added fails here too.
        QVERIFY(row->indexOf(button) > previous);
        previous = row->indexOf(button);
        names << button->objectName();
    }
    QCOMPARE(names, (QStringList{QStringLiteral("titleAboutButton"), QStringLiteral("titleMinimizeButton"),
                                 QStringLiteral("titleMaximizeButton"), QStringLiteral("titleCloseButton")}));
    // 7 is none of the four ids above; asking for it must give null, not some neighbouring button.
    QCOMPARE(title->windowTitleButton(quillui::WindowTitleButton(7)), nullptr);

    // The window title is set first and read back last, so a setAppTitle() that wrote through to
    // the window would be caught. The two texts are independent: the bar shows the product, the
    // window keeps the form's title.
    window.setWindowTitle(QStringLiteral("Form title"));
    title->setAppTitle(QStringLiteral("Product"));
    QCOMPARE(title->appTitle(), QStringLiteral("Product"));
    QCOMPARE(title->findChild<QLabel *>(QLatin1String(quillui::WindowTitle::TitleLabelName))->text(),
             QStringLiteral("Product"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Form title"));
}

void tst_QuillonWidgets::titleBarSignalsLeaveClosingToTheReceiver()
{
    quillui::ToolMainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // A spy records only what is emitted after it was built, so both must exist before the clicks.
    QSignalSpy about(window.winTitle(), &quillui::WindowTitle::signalSystemMenu);
    QSignalSpy close(window.winTitle(), &quillui::WindowTitle::signalCloseApp);
    QTest::mouseClick(window.winTitle()->windowTitleButton(quillui::About), Qt::LeftButton);
    QTest::mouseClick(window.winTitle()->windowTitleButton(quillui::Close), Qt::LeftButton);
    QCOMPARE(about.count(), 1);
    QCOMPARE(close.count(), 1);
    // A click on Close only emits the signal. The window stays up until a receiver decides to
    // close it, whereas Minimize below changes the window state with nothing connected.
    QVERIFY(window.isVisible());

    QTest::mouseClick(window.winTitle()->windowTitleButton(quillui::Minimize), Qt::LeftButton);
    QVERIFY(window.windowState() & Qt::WindowMinimized);
}

// Both ways of toggling start from the normal state: the button goes to maximized and back, then
// the double click does the same. Each check relies on the state the step before it left behind.
void tst_QuillonWidgets::maximizeAndDoubleClickToggle()
{
    quillui::ToolMainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QToolButton *maximize = window.winTitle()->windowTitleButton(quillui::Maximize);
    QTest::mouseClick(maximize, Qt::LeftButton);
    QVERIFY(window.isMaximized());
    QTest::mouseClick(maximize, Qt::LeftButton);
    QVERIFY(!window.isMaximized());
    QTest::mouseDClick(window.winTitle(), Qt::LeftButton);
    QVERIFY(window.isMaximized());
    QTest::mouseDClick(window.winTitle(), Qt::LeftButton);
    QVERIFY(!window.isMaximized());
}

void tst_QuillonWidgets::draggingTheTitleMovesTheWindow()
{
    quillui::ToolMainWindow window;
    window.setGeometry(100, 100, 400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QPoint start = window.pos();
    QWidget *title = window.winTitle();
    const QPoint grab(50, 10);
    // Built by hand so that the global position and the held button are stated exactly.
    // sendEvent() hands the event straight to the title widget, without looking for a child under
    // the point.
    QMouseEvent press(QEvent::MouseButtonPress, grab, title->mapToGlobal(grab), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(title, &press);
    const QPoint moved = grab + QPoint(40, 25);
    // For a move, Qt reports no causing button but lists the left one as held; the release further
    // down is the reverse, caused by the left button with none held any more.
    QMouseEvent move(QEvent::MouseMove, moved, title->mapToGlobal(grab) + QPoint(40, 25), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(title, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, moved, title->mapToGlobal(grab) + QPoint(40, 25), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(title, &release);
    // The window system may apply a move later, so the position is polled. A drag by (40, 25) from
    // a window at (100, 100) should shift pos() by just that much, wherever start was.
    QTRY_COMPARE(window.pos(), start + QPoint(40, 25));
}

void tst_QuillonWidgets::contentAreaHasNoLayoutAndTakesPolicies()
{
    quillui::ToolMainWindow window;
    QVERIFY(window.getSetupUiWidget());
    // A widget takes one layout at a time, so the content area must come without one for a form to
    // install its own.
    QCOMPARE(window.getSetupUiWidget()->layout(), nullptr);
    QCOMPARE(window.scrollArea()->widget(), window.getSetupUiWidget());
    // The two policies differ from each other and from Qt's default of showing bars as needed, so
    // swapped or ignored setters both show.
    window.setScrollBarWidgetHorizontalPolicy(Qt::ScrollBarAlwaysOff);
    window.setScrollBarWidgetVerticalPolicy(Qt::ScrollBarAlwaysOn);
    QCOMPARE(window.scrollArea()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(window.scrollArea()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
}

// Positions in the vector are the constructor's arguments in order. The first four, for icon,
// minimize, maximize and size grip, are switched together; 4 is the title's close button, 5
// confirm and 6 cancel.
void tst_QuillonWidgets::dialogSwitches_data()
{
    QTest::addColumn<QVector<bool>>("switches");
    QTest::addColumn<QStringList>("present");

    QTest::newRow("title close, confirm, cancel")
        << QVector<bool>{false, false, false, false, true, true, true}
        << QStringList{QStringLiteral("dialogCloseButton"), QStringLiteral("dialogConfirmButton"),
                       QStringLiteral("dialogCancelButton")};
    QTest::newRow("everything") << QVector<bool>{true, true, true, true, true, true, true}
                                << QStringList{
                                       QStringLiteral("dialogTitleIcon"),      QStringLiteral("dialogMinimizeButton"),
                                       QStringLiteral("dialogMaximizeButton"), QStringLiteral("QSizeGrip"),
                                       QStringLiteral("dialogCloseButton"),    QStringLiteral("dialogConfirmButton"),
                                       QStringLiteral("dialogCancelButton")};
    QTest::newRow("confirm only") << QVector<bool>{false, false, false, false, false, true, false}
                                  << QStringList{QStringLiteral("dialogConfirmButton")};
    // The test reads indexes 0 to 6 unconditionally, so each row needs seven entries. Parentheses
    // give a count and a value here; braces would mean a list of elements.
    QTest::newRow("nothing but title and centre") << QVector<bool>(7, false) << QStringList();
}

void tst_QuillonWidgets::dialogSwitches()
{
    QFETCH(QVector<bool>, switches);
    QFETCH(QStringList, present);
    quillui::BaseDialog dialog(switches[0], switches[1], switches[2], switches[3], switches[4], switches[5],
                               switches[6]);

    const QStringList optional{QStringLiteral("dialogTitleIcon"),      QStringLiteral("dialogMinimizeButton"),
                               QStringLiteral("dialogMaximizeButton"), QStringLiteral("QSizeGrip"),
                               QStringLiteral("dialogCloseButton"),    QStringLiteral("dialogConfirmButton"),
                               QStringLiteral("dialogCancelButton")};
    // Compares presence in both directions: a part that is missing and a part that was not asked
    // for both fail, with the name in the message. The size grip is looked up by class, as the
    // list holds its class name and not an object name.
    for (const QString &name : optional) {
        const bool found = name == QLatin1String("QSizeGrip") ? dialog.findChild<QSizeGrip *>() != nullptr
                                                              : dialog.findChild<QWidget *>(name) != nullptr;
        QVERIFY2(found == present.contains(name), qPrintable(name));
    }
    QVERIFY(dialog.findChild<QWidget *>(QStringLiteral("dialogTitleBar")));
    QVERIFY(dialog.findChild<QWidget *>(QStringLiteral("dialogCenterArea")));
    // The getters follow the switches and give null for a button that was not built, so callers
    // have to check. With "confirm only", index 5 is true and 6 false: the first getter answers a
    // button, the second null.
    QCOMPARE(dialog.getConfirmButtom() != nullptr, switches[5]);
    QCOMPARE(dialog.getCancelButtom() != nullptr, switches[6]);
}

void tst_QuillonWidgets::dialogResults_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("result");
    // The numbers are QDialog's Accepted (1) and Rejected (0); closing from the title counts as
    // cancelling.
    QTest::newRow("confirm") << QStringLiteral("dialogConfirmButton") << 1;
    QTest::newRow("cancel") << QStringLiteral("dialogCancelButton") << 0;
    QTest::newRow("title close") << QStringLiteral("dialogCloseButton") << 0;
}

void tst_QuillonWidgets::dialogResults()
{
    QFETCH(QString, button);
    QFETCH(int, result);
    quillui::BaseDialog dialog(false, false, false, false, true, true, true);
    dialog.setWindowTitle(QStringLiteral("Form title"));
    dialog.setTitle(QStringLiteral("Upgrade"));
    dialog.SetFixedSize(420, 198);
    // Created without a parent on purpose: setCenterWidget() puts it under the centre area, which
    // then owns and deletes it.
    auto *content = new QLabel(QStringLiteral("centre"));
    dialog.setCenterWidget(content);
    dialog.setCenterMargin(0);
    QCOMPARE(dialog.title(), QStringLiteral("Upgrade"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Form title"));
    QCOMPARE(dialog.size(), QSize(420, 198));
    QCOMPARE(content->parentWidget(), dialog.findChild<QWidget *>(QStringLiteral("dialogCenterArea")));

    QAbstractButton *target = dialog.findChild<QAbstractButton *>(button);
    QVERIFY(target);
    // exec() blocks in its own event loop, so the click must be queued beforehand; the zero timer
    // fires once that loop runs. With the button as context, the call is dropped should the button
    // be gone by then.
    QTimer::singleShot(0, target, [target] { target->click(); });
    QCOMPARE(dialog.exec(), result);
}

void tst_QuillonWidgets::dialogKeepsRoomForAFormLayout()
{
    // Forms are set up on the dialog itself; the toolkit must not have taken the dialog's layout slot.
    quillui::BaseDialog dialog(false, false, false, false, true, true, true);
    auto *formLayout = new QHBoxLayout(&dialog);
    QCOMPARE(dialog.layout(), formLayout);
    auto *frame = new QFrame(&dialog);
    formLayout->addWidget(frame);
    dialog.setCenterWidget(frame);
    // Moving the frame into the centre area takes it out of the form's layout, which stays
    // installed on the dialog but is left empty.
    QCOMPARE(formLayout->count(), 0);
    QVERIFY(dialog.findChild<QWidget *>(QStringLiteral("dialogCenterArea"))->isAncestorOf(frame));
}

void tst_QuillonWidgets::bubbleGoesOnClickOrByItself()
{
    QWidget parent;
    parent.show();
    // The edit and the label live on the stack with a parent, so they must be declared after it:
    // they are destroyed first and detach themselves before the parent deletes its children.
    quillui::MultiStateLineEdit edit(&parent);
    QLabel label(&parent);

    // The bubble deletes itself, so it is held by QPointer, which turns null at that moment where
    // a raw pointer would dangle. Though it has a parent it is a window of its own, so the point
    // is a screen position.
    QPointer<quillui::WarningDialog> clicked = quillui::WarningDialog::showWarningDialog(
        QPoint(300, 200), quillui::WarningDialog::Success, QStringLiteral("Currently the latest version."), &parent,
        &edit, &label);
    QVERIFY(clicked);
    QVERIFY(clicked->isVisible());
    QVERIFY(clicked->isWindow());
    QCOMPARE(clicked->pos(), QPoint(300, 200));
    QCOMPARE(clicked->pictureType(), quillui::WarningDialog::Success);
    QCOMPARE(label.text(), QStringLiteral("Currently the latest version."));
    // The edit goes to its Warning state even for a Success bubble, and returns to Normal once the
    // bubble is gone.
    QCOMPARE(edit.state(), int(quillui::MultiStateLineEdit::Warning));
    QTest::mouseClick(clicked, Qt::LeftButton);
    QTRY_VERIFY(clicked.isNull());
    QCOMPARE(edit.state(), int(quillui::MultiStateLineEdit::Normal));

    // Edit and label are optional. Nobody clicks this one, so it has to go when its display time
    // is over; 3 seconds are allowed on top for a slow machine.
    QPointer<quillui::WarningDialog> timed = quillui::WarningDialog::showWarningDialog(
        QPoint(10, 10), quillui::WarningDialog::Warning, QStringLiteral("x"), &parent, nullptr, nullptr);
    QVERIFY(timed->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(timed.isNull(), quillui::WarningDialog::DisplayMilliseconds + 3000);
}

void tst_QuillonWidgets::reloadStyleAppliesRenamedSelectors()
{
    QWidget parent;
    parent.setStyleSheet(
        QStringLiteral("QLabel#calm { color: rgb(0, 0, 255); } QLabel#alert { color: rgb(255, 0, 0); }"));
    auto *label = new QLabel(QStringLiteral("text"), &parent);
    label->setObjectName(QStringLiteral("calm"));
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    // Renaming alone does not make Qt match the style sheet's selectors again; reloadStyle() does,
    // and the label turns from blue to red. A null widget must be accepted as well.
    label->setObjectName(QStringLiteral("alert"));
    ShareTools::reloadStyle(label);
    QCOMPARE(label->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    ShareTools::reloadStyle(nullptr);
}

void tst_QuillonWidgets::targetPathAndDebugLine()
{
    const QString folder = quillui::GetTargetPath();
    QCOMPARE(folder, QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    QCOMPARE(quillui::GetTargetPathFile(QStringLiteral("Upgrade.xml")), folder + QStringLiteral("Upgrade.xml"));
    quillui::SetTargetPath(QStringLiteral("/somewhere/else"));
    QCOMPARE(quillui::GetTargetPath(), QStringLiteral("/somewhere/else/"));
    // A null string drops the override and brings back the application's folder. The path is
    // shared by the whole process, so leaving it set would reach later callers.
    quillui::SetTargetPath(QString());
    QCOMPARE(quillui::GetTargetPath(), folder);

    // Static because the handler is a plain function pointer: a lambda converts to one only
    // without captures, and a static local can be used without capturing it.
    static QStringList lines;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
            if (type == QtDebugMsg)
                lines << text;
        });
    // Written unasked, as it stands; switched off only where the debug output is.
    ShareTools::debugMessage(QStringLiteral("connect failure! a\\b:12 in X::y"));
    // Rules work by category; "default" is the one plain debug output goes to. The second message
    // must therefore be missing from the collected lines.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    ShareTools::debugMessage(QStringLiteral("switched off"));
    QLoggingCategory::setFilterRules(QString());
    // Restored before the comparison, since a failing QCOMPARE returns from the function at once
    // and would leave the handler installed. The expected text holds a single backslash, so output
    // that quotes or escapes the string would fail.
    qInstallMessageHandler(previous);
    QCOMPARE(lines, QStringList{QStringLiteral("connect failure! a\\b:12 in X::y")});
}

// Creates the QApplication that widgets need. The moc output has to be included below because the
// Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(tst_QuillonWidgets)
#include "tst_quillonwidgets.moc"

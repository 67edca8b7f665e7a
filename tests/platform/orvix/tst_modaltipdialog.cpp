/*
 * Checks Orvix::CModalTipDialog: the texts and buttons of each model, the sizes, the answers to
 * keys and clicks, and where it opens. The texts come from a list set through setConstStrings,
 * which outlives the single dialog, so cleanup() empties it after each run. Tests that act on a
 * dialog directly use show() or open(), which return at once, and where an answer matters they
 * read it from the finished signal. The static helpers block until answered, so there a timer
 * callback inspects the dialog and presses the key.
 */
#include <orvix/CModalTipDialog.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using Orvix::CModalTipDialog;

class tst_ModalTipDialog : public QObject
{
    Q_OBJECT

private:
    // The position decides the use: 0 confirm, 1 cancel, 2 the close button's tooltip, then the
    // titles: 3 succeed, 4 error, 5 warning, 6 information and question. The words differ from the
    // fallbacks "OK", "Cancel" and "Warning", so a fallback cannot pass for an entry.
    const QList<QString> m_full{QStringLiteral("Yes"),  QStringLiteral("No"),     QStringLiteral("Shut"),
                                QStringLiteral("Done"), QStringLiteral("Failed"), QStringLiteral("Careful"),
                                QStringLiteral("Note")};

private slots:
    // Qt Test calls this after every row. Without it, texts set by one test would reach later ones
    // that expect the built-in "Warning" and "Information".
    void cleanup() { CModalTipDialog::setConstStrings({}); }

    void modelChoosesTitleAndButtons_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("cancelShown");
        QTest::newRow("information") << int(Orvix::ModelInformation) << "Note" << false;
        QTest::newRow("succeed") << int(Orvix::ModelSucceed) << "Done" << false;
        QTest::newRow("error") << int(Orvix::ModelError) << "Failed" << false;
        QTest::newRow("question") << int(Orvix::ModelQuestion) << "Note" << true;
        QTest::newRow("warn") << int(Orvix::ModelWarn) << "Careful" << false;
    }
    void modelChoosesTitleAndButtons()
    {
        QFETCH(int, model);
        QFETCH(QString, title);
        QFETCH(bool, cancelShown);
        CModalTipDialog::setConstStrings(m_full);
        CModalTipDialog dialog;
        dialog.setDialogModel(Orvix::ModalTipDialogModel(model));
        dialog.setContentText(QStringLiteral("Body text"));
        dialog.show();
        // isVisible() is false for a child whose window is not shown, so the button checks below
        // need the dialog on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.titleText(), title);
        QCOMPARE(dialog.windowTitle(), title);
        QCOMPARE(dialog.GetConfirmBtn()->text(), QStringLiteral("Yes"));
        QVERIFY(dialog.GetConfirmBtn()->isVisible());
        QCOMPARE(dialog.GetCancelBtn()->isVisible(), cancelShown);
        QCOMPARE(dialog.GetCancelBtn()->text(), QStringLiteral("No"));
        QCOMPARE(dialog.GetCloseBtn()->toolTip(), QStringLiteral("Shut"));
        auto *content = dialog.findChild<QLabel *>(QStringLiteral("OrvixDialogContentLabel"));
        QVERIFY(content);
        QCOMPARE(content->text(), QStringLiteral("Body text"));
        QVERIFY(content->isVisible());
    }

    void shortTextListFallsBack_data()
    {
        QTest::addColumn<QList<QString>>("strings");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<QString>("warnTitle");
        QTest::newRow("none") << QList<QString>() << "OK"
                              << "Cancel"
                              << "Warning";
        // The fallback works entry by entry, not for the list as a whole: one entry replaces the
        // confirm text and leaves cancel at its default. The warning title sits at position 5, out
        // of reach of lists with one or two entries.
        QTest::newRow("one entry") << QList<QString>{QStringLiteral("ConfirmAAA")} << "ConfirmAAA"
                                   << "Cancel"
                                   << "Warning";
        QTest::newRow("two entries") << QList<QString>{QStringLiteral("Go"), QStringLiteral("Stop")} << "Go"
                                     << "Stop"
                                     << "Warning";
        QTest::newRow("full") << m_full << "Yes"
                              << "No"
                              << "Careful";
    }
    void shortTextListFallsBack()
    {
        QFETCH(QList<QString>, strings);
        QFETCH(QString, confirm);
        QFETCH(QString, cancel);
        QFETCH(QString, warnTitle);
        CModalTipDialog::setConstStrings(strings);
        CModalTipDialog dialog;
        dialog.setDialogModel(Orvix::ModelWarn);
        QCOMPARE(dialog.GetConfirmBtn()->text(), confirm);
        QCOMPARE(dialog.GetCancelBtn()->text(), cancel);
        QCOMPARE(dialog.titleText(), warnTitle);
    }

    void sizeClasses_data()
    {
        QTest::addColumn<int>("sizeClass");
        QTest::addColumn<QSize>("panel");
        QTest::newRow("small") << int(Orvix::SizeSmall) << QSize(400, 200);
        QTest::newRow("medium") << int(Orvix::SizeMedium) << QSize(480, 240);
        QTest::newRow("large") << int(Orvix::SizeLarge) << QSize(560, 300);
    }
    void sizeClasses()
    {
        QFETCH(int, sizeClass);
        QFETCH(QSize, panel);
        CModalTipDialog dialog;
        dialog.setDialogSize(Orvix::ModalTipDialogSize(sizeClass));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The shadow margin lies on both sides of the panel, hence twice; a small dialog measures
        // 400 + band by 200 + band.
        const int band = 2 * CModalTipDialog::ShadowMargin;
        QCOMPARE(dialog.size(), panel + QSize(band, band));
        // The panel is looked up by its object name, so this name and the dialog's must stay in
        // step.
        QCOMPARE(dialog.findChild<QWidget *>(QStringLiteral("OrvixDialogPanel"))->size(), panel);
    }

    // A person answers from the keyboard: Return confirms, Escape cancels; a notice goes away with either.
    void keyboard_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<bool>("focusCancel");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("result");
        QTest::newRow("question, Return")
            << int(Orvix::ModelQuestion) << false << int(Qt::Key_Return) << int(QDialog::Accepted);
        QTest::newRow("question, Enter") << int(Orvix::ModelQuestion) << false << int(Qt::Key_Enter)
                                         << int(QDialog::Accepted);
        QTest::newRow("question, Escape")
            << int(Orvix::ModelQuestion) << false << int(Qt::Key_Escape) << int(QDialog::Rejected);
        // Return confirms even with the focus on cancel. A QDialog normally lets a focused
        // auto-default button take Return, which here would give Rejected.
        QTest::newRow("question, cancel focused, Return")
            << int(Orvix::ModelQuestion) << true << int(Qt::Key_Return) << int(QDialog::Accepted);
        QTest::newRow("warning, Return") << int(Orvix::ModelWarn) << false << int(Qt::Key_Return)
                                         << int(QDialog::Accepted);
        // A warning shows no cancel button, yet Escape still gives Rejected.
        QTest::newRow("warning, Escape") << int(Orvix::ModelWarn) << false << int(Qt::Key_Escape)
                                         << int(QDialog::Rejected);
    }
    void keyboard()
    {
        QFETCH(int, model);
        QFETCH(bool, focusCancel);
        QFETCH(int, key);
        QFETCH(int, result);
        CModalTipDialog dialog;
        dialog.setDialogModel(Orvix::ModalTipDialogModel(model));
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.open();
        // Keyboard focus needs an active window; before that, QApplication::focusWidget() may be
        // null and the key would have no target.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        if (focusCancel) {
            dialog.GetCancelBtn()->setFocus();
            QTRY_VERIFY(dialog.GetCancelBtn()->hasFocus());
        }
        // The key goes to the focused widget, as real typing does, and travels up to the dialog if
        // that widget does not take it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), result);
        QVERIFY(!dialog.isVisible());
    }

    void buttonsAnswer_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("result");
        // The first column holds object names; each must belong to a QPushButton for the lookup in
        // buttonsAnswer() to find it.
        QTest::newRow("confirm") << "OrvixDialogConfirmBtn" << int(QDialog::Accepted);
        QTest::newRow("cancel") << "OrvixDialogCancelBtn" << int(QDialog::Rejected);
        QTest::newRow("title close") << "OrvixDialogCloseBtn" << int(QDialog::Rejected);
    }
    void buttonsAnswer()
    {
        QFETCH(QString, button);
        QFETCH(int, result);
        CModalTipDialog dialog;
        dialog.setDialogModel(Orvix::ModelQuestion);
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.open();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::mouseClick(dialog.findChild<QPushButton *>(button), Qt::LeftButton);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), result);
    }

    // The static helpers run the dialog modally and return once the user has answered.
    void staticHelpersReturnTheAnswer_data()
    {
        QTest::addColumn<bool>("warn");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("cancelShown");
        QTest::newRow("warning dismissed")
            << true << int(Qt::Key_Return) << int(QDialog::Accepted) << "Warning" << false;
        QTest::newRow("question declined")
            << false << int(Qt::Key_Escape) << int(QDialog::Rejected) << "Information" << true;
    }
    void staticHelpersReturnTheAnswer()
    {
        QFETCH(bool, warn);
        QFETCH(int, key);
        QFETCH(int, result);
        QFETCH(QString, title);
        QFETCH(bool, cancelShown);
        QString seenText, seenTitle;
        // Starts as the opposite of the expected value, so the comparison fails if the callback
        // has not read the dialog.
        bool seenCancel = !cancelShown;
        QSize seenSize;
        // Queued before the helper is called, because the helper blocks; it fires in the dialog's
        // event loop. The locals captured by reference are still alive then, as the test is
        // waiting inside that call.
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<CModalTipDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            seenText = dialog->contentText();
            seenTitle = dialog->titleText();
            seenCancel = dialog->GetCancelBtn()->isVisible();
            seenSize = dialog->panelSize();
            // Sent to the dialog itself, so no widget needs the focus. The key ends the helper's
            // wait, so everything to be compared is read before it.
            QTest::keyClick(dialog, Qt::Key(key));
        });
        const int answer =
            warn ? CModalTipDialog::ShowMessageWarn(QStringLiteral("Careful now"), Orvix::SizeSmall, nullptr)
                 : CModalTipDialog::ShowModalTipDialog(QStringLiteral("Careful now"), Orvix::ModelQuestion,
                                                       Orvix::SizeMedium, nullptr);
        QCOMPARE(answer, result);
        QCOMPARE(seenText, QStringLiteral("Careful now"));
        QCOMPARE(seenTitle, title);
        QCOMPARE(seenCancel, cancelShown);
        // The two rows use different sizes, 400 by 200 and 480 by 240, so a helper that ignored
        // its size argument would fail at least one of them.
        QCOMPARE(seenSize, CModalTipDialog::panelSizeFor(warn ? Orvix::SizeSmall : Orvix::SizeMedium));
    }

    void opensCentred()
    {
        QWidget parent;
        parent.setGeometry(200, 150, 900, 700);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        CModalTipDialog child(&parent);
        child.open();
        QVERIFY(QTest::qWaitForWindowExposed(&child));
        // Centres are whole pixels, so halves get lost: a span from 200 to 1099 has its middle at
        // 649.5, which becomes 649. A total distance of 2 leaves room for one pixel on each axis.
        QVERIFY((child.frameGeometry().center() - parent.frameGeometry().center()).manhattanLength() <= 2);
        QVERIFY(child.windowFlags() & Qt::FramelessWindowHint);
        child.reject();

        CModalTipDialog orphan;
        orphan.open();
        QVERIFY(QTest::qWaitForWindowExposed(&orphan));
        // Without a parent, the reference is the available area of the dialog's own screen, which
        // leaves out space reserved for taskbars and the like.
        const QRect screen = orphan.screen()->availableGeometry();
        QVERIFY((orphan.frameGeometry().center() - screen.center()).manhattanLength() <= 2);
    }
};

QTEST_MAIN(tst_ModalTipDialog)
#include "tst_modaltipdialog.moc"

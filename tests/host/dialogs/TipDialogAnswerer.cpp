/*
 * Polls with a timer for a visible modal TipDialogWithButtom, records what it shows and then
 * answers it with simulated input. The answer ends the dialog's exec(), so the code under test
 * goes on as after a real user's choice, and the record stays for the test to read.
 */
#include "TipDialogAnswerer.h"

#include "TipDialogWithButtom.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>

TipDialogAnswerer::TipDialogAnswerer(Answer answer, QObject *parent)
    : QObject(parent)
    , m_answer(answer)
    , m_timer(new QTimer(this))
{
    // The dialogs run their own event loop in exec(); the timer fires inside it.
    connect(m_timer, &QTimer::timeout, this, &TipDialogAnswerer::poll);
    m_timer->start(10);
}

QStringList TipDialogAnswerer::texts() const
{
    QStringList result;
    for (const Seen &s : m_seen)
        result << s.text;
    return result;
}

void TipDialogAnswerer::poll()
{
    auto *dialog = qobject_cast<TipDialogWithButtom *>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible())
        return;

    auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("okBtn"));
    auto *cancel = dialog->findChild<QPushButton *>(QStringLiteral("cancelBtn"));
    auto *text = dialog->findChild<QLabel *>(QStringLiteral("textLabel"));
    auto *icon = dialog->findChild<QLabel *>(QStringLiteral("iconLabel"));
    // A dialog without these parts cannot be answered as asked; reject() still ends it, so the
    // test finds no record instead of hanging in exec().
    if (!ok || !cancel || !text || !icon) {
        dialog->reject();
        return;
    }

    Seen seen;
    seen.text = text->text();
    // Read before the answer, because isVisible() would be false once the dialog has closed.
    seen.cancelVisible = cancel->isVisible();
    seen.iconEmpty = icon->pixmap(Qt::ReturnByValue).isNull();
    seen.size = dialog->size();
    seen.parent = dialog->parentWidget();
    m_seen << seen;

    switch (m_answer) {
    case Ok:
        QTest::mouseClick(ok, Qt::LeftButton);
        break;
    case Cancel:
        // A notice has no Cancel; the user can only press Escape.
        if (cancel->isVisible())
            QTest::mouseClick(cancel, Qt::LeftButton);
        else
            QTest::keyClick(dialog, Qt::Key_Escape);
        break;
    case Escape:
        QTest::keyClick(dialog, Qt::Key_Escape);
        break;
    }
}

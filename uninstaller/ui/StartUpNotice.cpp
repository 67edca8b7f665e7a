/*
 * Turns a start-up refusal into a modal warning. show() gets the text from the kNotices table,
 * stops if there is none, and otherwise hands the dialog class its standard strings before opening
 * the warning. Texts are translated at the call, so the translators must be installed earlier.
 */
#include "StartUpNotice.h"

#include <orvix/CModalTipDialog.h>

#include <QCoreApplication>

namespace appinstaller {

namespace {

struct Notice
{
    StartUpCheck::Refusal refusal;
    // A key of the "QObject" context; null: nothing is shown.
    const char *text;
    // True picks the seven standard strings in constStrings(), false the single one.
    bool fullTextList;
};

// QT_TRANSLATE_NOOP only marks the keys for extraction; text() translates them and must use the
// same context.
const Notice kNotices[] = {
    {StartUpCheck::HostRunning, QT_TRANSLATE_NOOP("QObject", "TheClientIsRunningPrnptTrdtT"), true},
    {StartUpCheck::NotInstalled, QT_TRANSLATE_NOOP("QObject", "ThisSoftwareIsNotCurmXqDCfI"), false},
    {StartUpCheck::DescriptionUnreadable, QT_TRANSLATE_NOOP("QObject", "TheDescriptionIsUnreadableVbQmXe"), false},
    {StartUpCheck::Declined, nullptr, false},
    {StartUpCheck::NoRefusal, nullptr, false},
};

const Notice &noticeOf(StartUpCheck::Refusal refusal)
{
    for (const Notice &notice : kNotices) {
        if (notice.refusal == refusal)
            return notice;
    }
    // A value without a row gets the last one, so the last row must stay one that shows nothing.
    return kNotices[sizeof kNotices / sizeof kNotices[0] - 1];
}

} // namespace

QString StartUpNotice::text(StartUpCheck::Refusal refusal)
{
    const Notice &notice = noticeOf(refusal);
    return notice.text ? QCoreApplication::translate("QObject", notice.text) : QString();
}

QList<QString> StartUpNotice::constStrings(StartUpCheck::Refusal refusal)
{
    if (noticeOf(refusal).fullTextList)
        return {QObject::tr("Confirm"), QObject::tr("Cancel"), QObject::tr("Close"),      QObject::tr("Succeed"),
                QObject::tr("Error"),   QObject::tr("Warn"),   QObject::tr("Information")};
    return {QObject::tr("ConfirmAAA")};
}

void StartUpNotice::show(StartUpCheck::Refusal refusal)
{
    const QString warning = text(refusal);
    // Null comes only from rows without a key: translate() falls back to the key itself when no
    // translation is found.
    if (warning.isNull())
        return;
    Orvix::CModalTipDialog::setConstStrings(constStrings(refusal));
    Orvix::CModalTipDialog::ShowMessageWarn(warning, Orvix::SizeSmall, nullptr);
}

} // namespace appinstaller

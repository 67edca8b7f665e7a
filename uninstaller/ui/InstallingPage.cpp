/*
 * Runs the removal on a worker thread and shows how far it has got. startUnInstall() creates the
 * worker; InstallProcessMgr's signals move the label and bar through onProcessInfo() and store the
 * result through onOutcome(), and the thread's finished() is passed on as
 * signalunInstallFinished(). The page does not act on the result: its owner reads it through the
 * getters after that signal.
 */
#include "InstallingPage.h"

#include "ui_InstallingPage.h"

#include <orvix/CModalTipDialog.h>
#include "InstallProcessMgr.h"
#include "UiLog.h"
#include "UnInstallThread.h"

namespace appinstaller {

namespace {
// The bar's frame sits inside 3-pixel margins on both sides of its track.
constexpr int kBarTrackMargins = 6;
constexpr char kTrackStyle[] = "border:1px solid rgba(0,0,0,0.2);border-radius:8px";
constexpr char kBarStyle[] = "background:red; border-radius:5px; border:none;";
} // namespace

InstallingPage::InstallingPage(QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::InstallingUI>())
{
    ui->setupUi(this);
    ui->m_pWidgetProcessBar->setStyleSheet(QLatin1String(kTrackStyle));
    ui->frame->setStyleSheet(QLatin1String(kBarStyle));
    ui->frame->setFixedWidth(0);

    UNINSTALLER_CHECK_CONNECT(connect(ui->m_pUpperWidget, SIGNAL(signalClose()), this, SIGNAL(signalClose())));
    UNINSTALLER_CHECK_CONNECT(connect(ui->m_pCancelBtn, SIGNAL(clicked()), this, SLOT(onCancelInstall())));
    UNINSTALLER_CHECK_CONNECT(connect(Base::CSingleton<InstallProcessMgr>::instance(),
                                      SIGNAL(signalProcess(int, QString)), this, SLOT(onProcessInfo(int, QString))));
    // Connections by name are matched as text at run time, so the enum types carry their full
    // scope here, just as in the slot's declaration.
    UNINSTALLER_CHECK_CONNECT(
        connect(Base::CSingleton<InstallProcessMgr>::instance(),
                SIGNAL(signalOutcome(appinstaller::InstallProcessMgr::Outcome, appinstaller::InstallProcessMgr::Reason,
                                     QString, QStringList)),
                this,
                SLOT(onOutcome(appinstaller::InstallProcessMgr::Outcome, appinstaller::InstallProcessMgr::Reason,
                               QString, QStringList))));
}

InstallingPage::~InstallingPage()
{
    // The thread is this page's child, deleted by the base class destructor after this body, so
    // the wait has to happen here. It blocks the calling thread.
    if (m_pUnInstallThread && m_pUnInstallThread->isRunning()) {
        qCWarning(lcUninstallerUi) << "installing page destroyed while the removal runs; waiting for it";
        m_pUnInstallThread->wait();
    }
}

void InstallingPage::startUnInstall()
{
    ui->m_pCancelBtn->hide();
    // The pointer is never reset: it marks the removal as started even after the thread has ended.
    if (m_pUnInstallThread)
        return;
    m_pUnInstallThread = new UnInstallThread(this);
    UNINSTALLER_CHECK_CONNECT(connect(m_pUnInstallThread, SIGNAL(finished()), this, SIGNAL(signalunInstallFinished())));
    m_pUnInstallThread->start(QThread::InheritPriority);
}

bool InstallingPage::isUnInstalling() const
{
    // isFinished() is already true while finished() is being handled, so a window may close from
    // there.
    return m_pUnInstallThread && !m_pUnInstallThread->isFinished();
}

void InstallingPage::onCancelInstall()
{
    Orvix::CModalTipDialog::ShowModalTipDialog(tr("ConfirmUninstallOemAjtmnj"), Orvix::ModelQuestion, Orvix::SizeSmall,
                                               this);
    emit signalCancelInstall();
}

void InstallingPage::acknowledgeClose()
{
    // onProcessInfo() checks the flag; without it the next progress report would overwrite this
    // text.
    m_closeAcknowledged = true;
    ui->m_pInstallingLabel->setText(tr("ClosesWhenDoneRqTzMw"));
}

void InstallingPage::onProcessInfo(int iProcess, QString strProcessName)
{
    ui->m_pInstallingLabel->setText(m_closeAcknowledged ? tr("ClosesWhenDoneRqTzMw") : strProcessName);
    ui->m_pInstallProgressLabel->setText(QString::number(iProcess) + QLatin1Char('%'));
    // Multiplied before dividing, since iProcess / 100 is 0 in integers for anything below 100. A
    // widget 406 pixels wide leaves a track of 400, and 37 per cent of it gives 148.
    const int track = ui->m_pWidgetProcessBar->width() - kBarTrackMargins;
    ui->frame->setFixedWidth(iProcess * track / 100);
    update();
}

void InstallingPage::onOutcome(appinstaller::InstallProcessMgr::Outcome outcome,
                               appinstaller::InstallProcessMgr::Reason reason, QString location, QStringList left)
{
    m_hasOutcome = true;
    m_outcome = outcome;
    m_reason = reason;
    m_outcomeLocation = location;
    m_leftPaths = left;
}

} // namespace appinstaller

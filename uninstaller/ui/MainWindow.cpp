/*
 * Hosts the two pages in a stacked widget and ties the window's life to the removal. onUninstall()
 * shows the installing page and starts its worker; when that ends, onFinishedUnInstall() copies
 * the outcome to the completed page and switches to it. Both pages' close signals go to close(),
 * so closeEvent() decides for them too. A close during the removal is only noted in
 * m_bClosePending and carried out when the worker has finished.
 */
#include "MainWindow.h"

#include "ui_MainWindow.h"

#include <orvix/CFile.h>
#include "InstallProcessMgr.h"
#include "InstallingPage.h"
#include "UiLog.h"
#include "UnInstallCompletedPage.h"

#include <QCloseEvent>
#include <QDir>
#include <QGraphicsDropShadowEffect>
#include <QPalette>

namespace appinstaller {

namespace {
constexpr char kStyleFolder[] = ":/Uninstall/Qss/";
constexpr int kShadowBlur = 12;
// Black at alpha 114 of 255, about 45 per cent opaque.
const QColor kShadowColor(0, 0, 0, 114);
} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::MainWindowUI>())
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    ui->setupUi(this);

    m_pInstallingPage = new InstallingPage(this);
    m_pInstallingPage->setObjectName(QStringLiteral("m_pInstallingPage"));
    ui->m_pInstallStackedWidget->addWidget(m_pInstallingPage);
    m_pUnInstallCompletedPage = new UnInstallCompletedPage(this);
    m_pUnInstallCompletedPage->setObjectName(QStringLiteral("m_pUnInstallCompletedPage"));
    ui->m_pInstallStackedWidget->addWidget(m_pUnInstallCompletedPage);

    const QString styleFolder = QLatin1String(kStyleFolder);
    const QStringList styleFiles = QDir(styleFolder).entryList(QDir::Files, QDir::NoSort);
    const QString styleSheet = Orvix::CFile::ReadAll(styleFiles, styleFolder);
    // Only logged: the window still works without a style sheet, it just looks plain.
    if (styleSheet.isEmpty())
        qCWarning(lcUninstallerUi) << "no style sheet in" << styleFolder;
    setStyleSheet(styleSheet);

    UNINSTALLER_CHECK_CONNECT(
        connect(m_pInstallingPage, SIGNAL(signalunInstallFinished()), this, SLOT(onFinishedUnInstall())));
    UNINSTALLER_CHECK_CONNECT(connect(m_pInstallingPage, SIGNAL(signalClose()), this, SLOT(close())));
    UNINSTALLER_CHECK_CONNECT(connect(m_pUnInstallCompletedPage, SIGNAL(signalClose()), this, SLOT(close())));

    ui->m_pInstallStackedWidget->setCurrentWidget(m_pInstallingPage);

    auto *shadow = new QGraphicsDropShadowEffect(this);
    // With no offset the blur spreads evenly to all four sides.
    shadow->setOffset(0, 0);
    shadow->setColor(kShadowColor);
    shadow->setBlurRadius(kShadowBlur);
    ui->m_pInstallStackedWidget->setGraphicsEffect(shadow);

    // The window's own background has to be fully transparent for the shadow to blend with the
    // desktop behind it. On Windows the translucent attribute also needs the frameless flag set at
    // the top.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setBrush(QPalette::All, QPalette::Window, QBrush(Qt::transparent, Qt::SolidPattern));
    setPalette(pal);
    setWindowOpacity(1.0);
    setAttribute(Qt::WA_TranslucentBackground, true);
}

// Defined here, where the generated UI class is complete: the header only declares it, and
// unique_ptr needs the full type to delete it.
MainWindow::~MainWindow() = default;

void MainWindow::onFinishedUnInstall()
{
    // A worker that ended without an outcome counts as a partial removal: nothing says everything went.
    if (m_pInstallingPage->hasOutcome())
        m_pUnInstallCompletedPage->showOutcome(m_pInstallingPage->outcome(), m_pInstallingPage->outcomeReason(),
                                               m_pInstallingPage->outcomeLocation(), m_pInstallingPage->leftPaths());
    else
        m_pUnInstallCompletedPage->showOutcome(InstallProcessMgr::PartlyRemoved, InstallProcessMgr::NoReason,
                                               m_pInstallingPage->outcomeLocation(), QStringList());
    // Switched only after the page has been filled, so that it never appears without its outcome.
    ui->m_pInstallStackedWidget->setCurrentWidget(m_pUnInstallCompletedPage);
    if (m_bClosePending) {
        // The worker counts as finished by now, so closeEvent() lets this second close() through.
        m_bClosePending = false;
        close();
    }
}

int MainWindow::removalExitCode() const
{
    // The worker's existence decides, not its end: asked during the removal before an outcome has
    // arrived, this already gives the code for a partial one.
    if (!m_pInstallingPage->isStarted())
        return 0;
    // No outcome: nothing says everything went.
    return InstallProcessMgr::exitCode(m_pInstallingPage->hasOutcome() ? m_pInstallingPage->outcome()
                                                                       : InstallProcessMgr::PartlyRemoved);
}

void MainWindow::onUninstall()
{
    ui->m_pInstallStackedWidget->setCurrentWidget(m_pInstallingPage);
    // A repeated call starts no second worker; startUnInstall() sees to that.
    if (m_pInstallingPage)
        m_pInstallingPage->startUnInstall();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (m_pInstallingPage && m_pInstallingPage->isUnInstalling()) {
        // Ignoring the event keeps the window open. The user need not ask again:
        // onFinishedUnInstall() finds the flag and closes.
        m_bClosePending = true;
        m_pInstallingPage->acknowledgeClose();
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

} // namespace appinstaller

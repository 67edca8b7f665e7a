/*
 * Shows a download in one small window with two views: progress with a Cancel button, then the
 * outcome with an OK button. showProgress() and showOutcome() switch between them and set
 * m_outcome, which decides whether closing the window asks for the download to stop. setReceived()
 * measures against the total given to showProgress(), so that call comes first.
 */
#include "upgrade/DownloadWindow.h"

#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace upgrade {

namespace {
constexpr int kWidth = 420;
constexpr int kHeight = 198;
// The bar counts thousandths, not bytes: QProgressBar takes int, while sizes here are qint64.
constexpr int kSteps = 1000;
} // namespace

DownloadWindow::DownloadWindow(QWidget *parent)
    : quillui::BaseDialog(false, false, false, false, false, true, true, parent)
{
    setObjectName(QLatin1String(ObjectName));
    setWindowTitle(tr("Upgrade"));
    setTitle(tr("Upgrade"));
    // The rest of the program stays usable while a download runs.
    setModal(false);
    setWindowModality(Qt::NonModal);
    // Closing the main window still ends the program; the download is then stopped.
    setAttribute(Qt::WA_QuitOnClose, false);
    SetFixedSize(kWidth, kHeight);

    auto *centre = new QWidget;
    auto *layout = new QVBoxLayout(centre);
    layout->setContentsMargins(20, 16, 20, 8);
    layout->setSpacing(10);
    m_text = new QLabel(centre);
    m_text->setObjectName(QLatin1String(TextName));
    m_text->setWordWrap(true);
    layout->addWidget(m_text);
    m_bar = new QProgressBar(centre);
    m_bar->setObjectName(QLatin1String(ProgressName));
    m_bar->setRange(0, kSteps);
    layout->addWidget(m_bar);
    m_bytes = new QLabel(centre);
    m_bytes->setObjectName(QStringLiteral("downloadBytes"));
    layout->addWidget(m_bytes);
    layout->addStretch(1);
    setCenterWidget(centre);
    setCenterMargin(0);

    getConfirmButtom()->setText(tr("OK"));
    getCancelButtom()->setText(tr("Cancel"));
    // Cancel, Escape and a close all reject; during a download that is a request to stop it.
    connect(this, &QDialog::rejected, this, [this] {
        // Once the outcome is shown, closing the window only dismisses it.
        if (!m_outcome)
            emit signalCancelRequested();
    });
}

void DownloadWindow::showProgress(const QString &text, qint64 total)
{
    m_outcome = false;
    m_total = total;
    m_text->setText(text);
    m_bar->show();
    m_bytes->show();
    // Needs the new m_total, and clears what an earlier download left in the bar and label.
    setReceived(0);
    getConfirmButtom()->hide();
    getCancelButtom()->show();
    show();
    raise();
}

void DownloadWindow::setReceived(qint64 received)
{
    // Multiplied before dividing, so the fraction survives: 3,000,000 of 12,000,000 bytes gives
    // 250. More than the total stays at 1000, and a total of 0 gives 0 instead of a division by
    // zero.
    m_bar->setValue(m_total > 0 ? static_cast<int>(qMin(received, m_total) * kSteps / m_total) : 0);
    const QLocale locale;
    m_bytes->setText(tr("%1 of %2").arg(locale.formattedDataSize(received), locale.formattedDataSize(m_total)));
}

void DownloadWindow::showOutcome(const QString &text)
{
    m_outcome = true;
    m_text->setText(text);
    m_bar->hide();
    m_bytes->hide();
    getCancelButtom()->hide();
    getConfirmButtom()->show();
    getConfirmButtom()->setFocus();
    show();
    raise();
    activateWindow();
}

} // namespace upgrade

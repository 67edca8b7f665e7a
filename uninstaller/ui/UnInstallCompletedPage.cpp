#include "UnInstallCompletedPage.h"

#include "ui_UnInstallCompletedPage.h"

#include "InstallProcessMgr.h"
#include "UiLog.h"

#include <QDir>
#include <QFontMetrics>
#include <QStyle>

#include <algorithm>

namespace appinstaller {

UnInstallCompletedPage::UnInstallCompletedPage(QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::UnInstallCompletedUI>())
{
    ui->setupUi(this);
    UNINSTALLER_CHECK_CONNECT(connect(ui->m_pUpperWidget, SIGNAL(signalClose()), this, SIGNAL(signalClose())));
    UNINSTALLER_CHECK_CONNECT(connect(ui->m_pCompletedBtn, SIGNAL(clicked()), this, SLOT(onCompletedBtnClicked())));
}

UnInstallCompletedPage::~UnInstallCompletedPage() = default;

namespace {
// Paths named on the page (what the white area holds below the headline); the rest are in the log.
constexpr int kShownPaths = 2;
constexpr int kDetailMargins[] = {36, 12, 36, 16};
} // namespace

void UnInstallCompletedPage::showOutcome(InstallProcessMgr::Outcome outcome, InstallProcessMgr::Reason reason,
                                         const QString &location, const QStringList &left)
{
    // The detail area holds four lines or so: a long path is shortened in its middle, to half a line at most. The
    // page's fixed width: it may not be laid out yet.
    const int width = minimumWidth() - kDetailMargins[0] - kDetailMargins[2];
    // The style sheet's font reaches the label only when it is polished; the page may not have been shown yet.
    ui->m_pDetailLabel->ensurePolished();
    const QFontMetrics metrics(ui->m_pDetailLabel->font());
    const QString folder = metrics.elidedText(QDir::toNativeSeparators(location), Qt::ElideMiddle, width / 2);
    if (outcome == InstallProcessMgr::Removed) {
        ui->m_pInstallInfoLabel->setText(QCoreApplication::translate("UnInstallCompletedUI", "Uninstalled"));
        ui->m_pDetailLabel->hide();
        return;
    }
    QString detail;
    const bool nothingRemoved = outcome == InstallProcessMgr::Refused || outcome == InstallProcessMgr::NothingRemoved;
    const bool listsPaths =
        outcome == InstallProcessMgr::PartlyRemoved || outcome == InstallProcessMgr::RemovedAtRestart;
    ui->m_pDetailLabel->setTextFormat(listsPaths ? Qt::RichText : Qt::PlainText);
    if (outcome == InstallProcessMgr::NotFound) {
        ui->m_pInstallInfoLabel->setText(QCoreApplication::translate("UnInstallCompletedUI", "Uninstalled"));
        detail = tr("FolderNotFoundHqZsWcMe").arg(folder);
    } else if (nothingRemoved) {
        ui->m_pInstallInfoLabel->setText(tr("NothingWasRemovedRvKtzQe"));
        switch (reason) {
        case InstallProcessMgr::NoLocation:
            detail = tr("NoInstallFolderRecordedUzPqLm");
            break;
        case InstallProcessMgr::Protected:
            detail = tr("FolderProtectedTxBnVqLe").arg(folder);
            break;
        case InstallProcessMgr::NoRights:
            detail = tr("FolderNoRightsKcWqPzFa").arg(folder);
            break;
        case InstallProcessMgr::ReadOnly:
            detail = tr("FolderReadOnlyDvMsYtRg").arg(folder);
            break;
        case InstallProcessMgr::NotProven:
        case InstallProcessMgr::NoReason:
            detail = folder.trimmed().isEmpty() ? tr("NoInstallFolderRecordedUzPqLm")
                                                : tr("FolderNotConfirmedJfWmYsHa").arg(folder);
            break;
        }
    } else {
        const bool atRestart = outcome == InstallProcessMgr::RemovedAtRestart;
        ui->m_pInstallInfoLabel->setText(atRestart ? tr("RemovedAtRestartKdVnTqWs") : tr("SomeFilesRemainXbqPdfReTc"));
        QStringList lines;
        // More than fit: the last line shown says so without a line of its own, so its path leaves room for the
        // marker, which a no-break space ties to it.
        const QString more = QStringLiteral("\u00a0…");
        const int shown = std::min<int>(left.size(), kShownPaths);
        for (int i = 0; i < shown; ++i) {
            const bool marked = i == shown - 1 && left.size() > kShownPaths;
            const QString suffix = marked ? more : QString();
            // Shortened and marker are measured apart, so their sum may round past the width: shrink until not.
            QString line;
            for (int room = width - metrics.horizontalAdvance(suffix); room > 0; --room) {
                line = metrics.elidedText(left.at(i), Qt::ElideMiddle, room) + suffix;
                if (metrics.horizontalAdvance(line) <= width)
                    break;
            }
            lines.append(line.toHtmlEscaped());
        }
        detail = atRestart ? tr("TheseFilesGoAtRestartPmYcRx") : tr("TheseFilesRemainQnWbEr");
        if (!lines.isEmpty())
            detail = detail.toHtmlEscaped() + QStringLiteral("<br>") + lines.join(QStringLiteral("<br>"));
    }
    ui->m_pDetailLabel->setText(detail);
    ui->m_pDetailLabel->show();
    ui->gridLayout_3->setContentsMargins(kDetailMargins[0], kDetailMargins[1], kDetailMargins[2], kDetailMargins[3]);
    // Nothing is left for the user to do: the success look stays.
    if (outcome == InstallProcessMgr::RemovedAtRestart || outcome == InstallProcessMgr::NotFound)
        return;
    // The warning look of the style sheet.
    for (QWidget *widget :
         {static_cast<QWidget *>(ui->m_pIconToolBtn), static_cast<QWidget *>(ui->m_pInstallInfoLabel)}) {
        widget->setProperty("outcome", QStringLiteral("warning"));
        widget->style()->unpolish(widget);
        widget->style()->polish(widget);
    }
}

void UnInstallCompletedPage::onCompletedBtnClicked()
{
    emit signalClose();
}

} // namespace appinstaller

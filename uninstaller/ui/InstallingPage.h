#pragma once
// The page shown while the removal runs: it starts the removal worker and shows its step, percentage and bar.

#include "InstallProcessMgr.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

namespace Ui {
class InstallingUI;
}

namespace appinstaller {

class UnInstallThread;

class InstallingPage final : public QWidget
{
    Q_OBJECT

public:
    explicit InstallingPage(QWidget *parent);
    // Waits for a worker that still runs: destroying a running thread would end the process.
    ~InstallingPage() override;

    // Starts the removal worker, once; later calls do nothing.
    void startUnInstall();
    // True from startUnInstall until the worker thread has ended.
    bool isUnInstalling() const;
    bool isStarted() const { return m_pUnInstallThread != nullptr; }
    // Whether the worker reported how the removal ended, and how.
    bool hasOutcome() const { return m_hasOutcome; }
    InstallProcessMgr::Outcome outcome() const { return m_outcome; }
    InstallProcessMgr::Reason outcomeReason() const { return m_reason; }
    QString outcomeLocation() const { return m_outcomeLocation; }
    QStringList leftPaths() const { return m_leftPaths; }
    // A close was asked for while the removal runs: the step line says so from now on, since the window closes only
    // once the removal has ended.
    void acknowledgeClose();

signals:
    // Published but never emitted: the end of the removal is signalunInstallFinished.
    void signalInstallFinished();
    void signalCancelInstall();
    void signalClose();
    void signalunInstallFinished();

public slots:
    void onCancelInstall();
    void onProcessInfo(int iProcess, QString strProcessName);
    void onOutcome(appinstaller::InstallProcessMgr::Outcome outcome, appinstaller::InstallProcessMgr::Reason reason,
                   QString location, QStringList left);

private:
    std::unique_ptr<Ui::InstallingUI> ui;
    UnInstallThread *m_pUnInstallThread = nullptr;
    bool m_hasOutcome = false;
    InstallProcessMgr::Outcome m_outcome = InstallProcessMgr::PartlyRemoved;
    InstallProcessMgr::Reason m_reason = InstallProcessMgr::NoReason;
    QString m_outcomeLocation;
    QStringList m_leftPaths;
    bool m_closeAcknowledged = false;
};

} // namespace appinstaller

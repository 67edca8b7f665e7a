#pragma once
// The uninstaller's frameless window: a white panel with a shadow holding the installing and the completed page.

#include <QWidget>

#include <memory>

namespace Ui {
class MainWindowUI;
}

namespace appinstaller {

class InstallingPage;
class UnInstallCompletedPage;

class MainWindow final : public QWidget
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // A close request that came while the removal ran; the window closes as soon as the removal ends.
    bool isClosePending() const { return m_bClosePending; }
    // The program's exit code for how the removal ended (InstallProcessMgr::exitCode); 0 when none ran.
    int removalExitCode() const;

public slots:
    void onFinishedUnInstall();
    void onUninstall();

protected:
    // A running removal worker must never be destroyed with the window, so closing waits for its end.
    void closeEvent(QCloseEvent *event) override;

private:
    std::unique_ptr<Ui::MainWindowUI> ui;
    InstallingPage *m_pInstallingPage = nullptr;
    UnInstallCompletedPage *m_pUnInstallCompletedPage = nullptr;
    bool m_bClosePending = false;
};

} // namespace appinstaller

// The uninstaller's entry point: refuses while the client runs, when the description is unreadable or nothing is
// installed, asks, then removes.

#include "AppConfig.h"
#include "Application.h"
#include "CSingleton.h"
#include "MainWindow.h"
#include "StartUpCheck.h"
#include "StartUpNotice.h"

#include <orvix/CModalTipDialog.h>
#include <orvix/OrvixResource.h>

#include <QCoreApplication>
#include <QDir>
#include <QPushButton>
#include <QString>

#include <memory>

namespace {

// Exit codes: -1 refused at start (client running, description unreadable, not installed, declined); otherwise the
// event loop's 0, or the removal's own code (InstallProcessMgr::exitCode): 0 removed or the folder not found, 2 the
// install folder refused, 3 files stayed, 4 nothing could be removed, 3010 every file that stayed goes at the next
// restart of Windows.
constexpr int kRefused = -1;

bool userConfirms()
{
    auto question = std::make_unique<Orvix::CModalTipDialog>(nullptr);
    question->setDialogModel(Orvix::ModelQuestion);
    question->setContentText(QObject::tr("DetermineTheUninstalfYANYiIa"));
    question->setDialogSize(Orvix::SizeMedium);
    question->GetConfirmBtn()->setText(QObject::tr("Confirm"));
    question->GetCancelBtn()->setText(QObject::tr("Cancel"));
    return question->exec() != 0;
}

#ifdef Q_OS_WIN
// Started from inside the installation (a double-click in Explorer, a shortcut whose working folder is the
// installation), the process would hold that folder open without delete sharing, and the removal could not take
// it. Nothing here uses relative paths.
void leaveWorkingFolder()
{
    for (const QString &folder : {QDir::tempPath(), qEnvironmentVariable("SystemRoot")}) {
        if (!folder.isEmpty() && QDir::setCurrent(folder))
            return;
    }
}
#endif

} // namespace

int main(int argc, char **argv)
{
#ifdef Q_OS_WIN
    leaveWorkingFolder();
#endif
    appinstaller::Application app(argc, argv);

    QString styleSheet;
    const QString resourcePath = QCoreApplication::applicationDirPath() + QStringLiteral("/rcc/guiresource.rcc");
    Orvix::InitResource(resourcePath, styleSheet, false);
    app.setStyleSheet(styleSheet);

    appinstaller::MainWindow window(nullptr);

    const AppConfig &config = *Base::CSingleton<AppConfig>::instance();
    const appinstaller::StartUpCheck::Refusal refusal =
        appinstaller::StartUpCheck::decide(config, appinstaller::StartUpCheck::systemProbes(config, userConfirms));
    if (refusal != appinstaller::StartUpCheck::NoRefusal) {
        appinstaller::StartUpNotice::show(refusal);
        return kRefused;
    }
    window.show();
    window.onUninstall();
    int result = QApplication::exec();
    // An installer that runs the uninstaller can tell a refused or partial removal from a complete one.
    if (result == 0)
        result = window.removalExitCode();
    return result;
}

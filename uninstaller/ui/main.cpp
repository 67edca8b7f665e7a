// The uninstaller's entry point: refuses while the client runs or nothing is installed, asks, then removes.

#include "AppConfig.h"
#include "Application.h"
#include <orvix/CModalTipDialog.h>
#include "CSingleton.h"
#include "MainWindow.h"
#include <orvix/OrvixResource.h>
#include "ProcessProbe.h"
#include "RegistryHelper.h"

#include <QCoreApplication>
#include <QDir>
#include <QPushButton>
#include <QString>

#include <memory>

namespace {

// Exit codes: -1 refused at start (client running, not installed, declined); otherwise the event loop's 0, or
// 2 when the install folder was refused (nothing removed), 3 when files stayed, 3010 when every file that stayed
// goes at the next restart of Windows (InstallProcessMgr::exitCode).
constexpr int kRefused = -1;

QList<QString> fullTextList()
{
    return {QObject::tr("Confirm"), QObject::tr("Cancel"), QObject::tr("Close"),      QObject::tr("Succeed"),
            QObject::tr("Error"),   QObject::tr("Warn"),   QObject::tr("Information")};
}

QList<QString> shortTextList()
{
    return {QObject::tr("ConfirmAAA")};
}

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
    int result = kRefused;

    const QString programName = QString::fromStdString(Base::CSingleton<AppConfig>::instance()->programName());
    if (isProcessRunning(programName)) {
        Orvix::CModalTipDialog::setConstStrings(fullTextList());
        Orvix::CModalTipDialog::ShowMessageWarn(QObject::tr("TheClientIsRunningPrnptTrdtT"), Orvix::SizeSmall, nullptr);
    } else if (Base::CSingleton<RegistryHelper>::instance()->isInstalled()) {
        if (userConfirms()) {
            window.show();
            window.onUninstall();
            result = QApplication::exec();
            // An installer that runs the uninstaller can tell a refused or partial removal from a complete one.
            if (result == 0)
                result = window.removalExitCode();
        }
    } else {
        Orvix::CModalTipDialog::setConstStrings(shortTextList());
        Orvix::CModalTipDialog::ShowMessageWarn(QObject::tr("ThisSoftwareIsNotCurmXqDCfI"), Orvix::SizeSmall, nullptr);
    }
    return result;
}

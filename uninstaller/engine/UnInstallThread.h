#pragma once
// The worker thread that runs the removal while the window stays responsive.

#include "AppConfig.h"

#include <QThread>

namespace appinstaller {

class UnInstallThread final : public QThread
{
    Q_OBJECT

public:
    // Takes its own copy of the installation description: the process may end (and the description's singleton
    // with it) while the worker still removes.
    explicit UnInstallThread(QObject *parent);
    ~UnInstallThread() override;

protected:
    void run() override;

private:
    const AppConfig m_config;
};

} // namespace appinstaller

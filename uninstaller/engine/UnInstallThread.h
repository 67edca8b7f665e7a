#pragma once
// The worker thread that runs the removal while the window stays responsive.

#include <QThread>

namespace appinstaller {

class UnInstallThread final : public QThread
{
    Q_OBJECT

public:
    explicit UnInstallThread(QObject *parent);

protected:
    void run() override;
};

} // namespace appinstaller

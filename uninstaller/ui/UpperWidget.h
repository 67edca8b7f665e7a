#pragma once
// The upper area of each uninstaller page: the background picture with the title bar at its top.

#include <QWidget>

#include <memory>

namespace Ui {
class UpperWidgeUI;
}

namespace appinstaller {

class UpperWidget final : public QWidget
{
    Q_OBJECT

public:
    explicit UpperWidget(QWidget *parent);
    ~UpperWidget() override;

signals:
    void signalClose();

private:
    std::unique_ptr<Ui::UpperWidgeUI> ui;
};

} // namespace appinstaller

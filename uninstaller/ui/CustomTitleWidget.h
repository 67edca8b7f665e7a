#pragma once
// The title bar of the uninstaller's pages: product name and a close button; dragging it moves the window.

#include <orvix/CFancyTitle.h>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace appinstaller {

class CustomTitleWidget final : public Orvix::CFancyTitle
{
    Q_OBJECT

public:
    explicit CustomTitleWidget(QWidget *parent);
    ~CustomTitleWidget() override;

signals:
    void signalClose();

private:
    QLabel *m_pIconLabel = nullptr;
    QLabel *m_pTitleLabel = nullptr;
    QPushButton *m_pCloseBtn = nullptr;
    QHBoxLayout *m_pLayout = nullptr;
};

} // namespace appinstaller

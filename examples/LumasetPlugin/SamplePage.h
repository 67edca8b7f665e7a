// The sample plug-in's page: buttons that drive the host's callbacks and a log of the host's commands.
#pragma once

#include <QWidget>

class LumasetPlugin;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class SamplePage final : public QWidget
{
    Q_OBJECT
public:
    explicit SamplePage(LumasetPlugin *plugin, QWidget *parent = nullptr);

    void logHostCall(const QString &call);

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void clearAlarmFromWorker();

    LumasetPlugin *m_plugin;
    QPlainTextEdit *m_log = nullptr;
    QLabel *m_status = nullptr;
    bool m_shownOnce = false;
    bool m_paintedOnce = false;
};

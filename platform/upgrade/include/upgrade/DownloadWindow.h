// The non-modal window of a package download: its progress with a Cancel button, then how the download ended.
#pragma once

#include <quillon/BaseDialog.h>

class QLabel;
class QProgressBar;

namespace upgrade {

class DownloadWindow final : public quillui::BaseDialog
{
    Q_OBJECT

public:
    static constexpr char ObjectName[] = "upgradeDownloadWindow";
    static constexpr char TextName[] = "downloadText";
    static constexpr char ProgressName[] = "downloadProgress";

    explicit DownloadWindow(QWidget *parent = nullptr);

    // Back to the progress view for a new download of `total` bytes.
    void showProgress(const QString &text, qint64 total);
    void setReceived(qint64 received);
    // The end of a download: the text, an OK button and no Cancel.
    void showOutcome(const QString &text);
    bool isShowingOutcome() const { return m_outcome; }

signals:
    // Cancel, Escape or the window's close while a download runs.
    void signalCancelRequested();

private:
    QLabel *m_text = nullptr;
    QProgressBar *m_bar = nullptr;
    QLabel *m_bytes = nullptr;
    qint64 m_total = 0;
    bool m_outcome = false;
};

} // namespace upgrade

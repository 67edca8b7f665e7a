#include "ButtonProbe.h"

#include <QAbstractButton>
#include <QApplication>
#include <QSaveFile>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {
// Often enough for a test that waits for a button, rarely enough to cost the program nothing it would notice.
constexpr int kIntervalMs = 100;
} // namespace

ButtonProbe::ButtonProbe(const QString &filePath, QObject *parent)
    : QObject(parent)
    , m_filePath(filePath)
    , m_timer(new QTimer(this))
{
    connect(m_timer, &QTimer::timeout, this, &ButtonProbe::write);
    // Qt deletes the probe only after the event loop and its dispatcher are gone.
    connect(qApp, &QCoreApplication::aboutToQuit, m_timer, &QTimer::stop);
    m_timer->start(kIntervalMs);
}

QString ButtonProbe::listing() const
{
    QString text;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || !window->windowHandle())
            continue;
        const qreal ratio = window->devicePixelRatioF();
        const WId id = window->windowHandle()->winId();
        for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
            if (button->objectName().isEmpty() || !button->isVisibleTo(window) || button->window() != window)
                continue;
            const QPoint centre = button->mapTo(window, button->rect().center());
            text += QStringLiteral("%1\t%2\t%3\t%4\t%5\n")
                        .arg(button->objectName())
                        .arg(id)
                        .arg(qRound(centre.x() * ratio))
                        .arg(qRound(centre.y() * ratio))
                        .arg(button->accessibleName());
        }
    }
    return text;
}

void ButtonProbe::write()
{
    const QString text = listing();
    if (text == m_written)
        return;
    // Whole or not at all: the test may read it at any moment.
    QSaveFile file(m_filePath);
    if (file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0 && file.commit())
        m_written = text;
}

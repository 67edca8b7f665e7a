// A transient message bubble with a picture, shown at a screen point; it goes by itself or on a click.
#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QTimer;

namespace quillui {

class MultiStateLineEdit;

class WarningDialog : public QWidget
{
    Q_OBJECT
public:
    enum PictureType { Information = 0, Success = 1, Warning = 2, Error = 3 };
    Q_ENUM(PictureType)

    static constexpr int DisplayMilliseconds = 3000;

    // Shows a non-modal bubble whose top-left corner is at the screen point. A given line edit is put into
    // its warning state while the bubble is up; a given label also shows the text. The bubble deletes itself
    // when it goes (and with its parent); the returned pointer is for the caller's information only.
    static WarningDialog *showWarningDialog(const QPoint &point, PictureType type, const QString &text, QWidget *parent,
                                            MultiStateLineEdit *lineEdit, QLabel *label);

    PictureType pictureType() const;
    QString text() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    WarningDialog(PictureType type, const QString &text, QWidget *parent, MultiStateLineEdit *lineEdit);

    PictureType m_type;
    QString m_text;
    QLabel *m_textLabel = nullptr;
    QPointer<MultiStateLineEdit> m_lineEdit;
};

} // namespace quillui

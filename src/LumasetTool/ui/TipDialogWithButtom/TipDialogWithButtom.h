// The host's own modal message box: an icon, a wrapped text, OK and optionally Cancel.
#pragma once

#include <QDialog>

namespace Ui {
class TipDialogWithButtom;
}

class TipDialogWithButtom final : public QDialog
{
    Q_OBJECT

public:
    explicit TipDialogWithButtom(QWidget *parent = nullptr);
    ~TipDialogWithButtom() override;

    void setIconPath(const QString &path);
    void setTipText(const QString &text);
    void setCancelBtnVisible(bool visible);

    // Both return the exec() result: 1 for OK, 0 for Cancel, Escape or a close.
    static int showTipDialog(const QString &iconPath, const QString &text, QWidget *parent);
    static int showTipDialogOkOnly(const QString &iconPath, const QString &text, QWidget *parent);

private slots:
    void onClose();

private:
    Ui::TipDialogWithButtom *ui;
};

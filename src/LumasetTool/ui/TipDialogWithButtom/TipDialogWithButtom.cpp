/*
 * Shows a small modal message with an icon and either OK and Cancel or OK alone. The static
 * functions are the way in: they build a dialog on the stack, fill it, and block in exec() until
 * the user answers. The icon, text and buttons are therefore set before exec(), and the dialog is
 * gone when the result is returned.
 */
#include "TipDialogWithButtom.h"
#include "ui_TipDialogWithButtom.h"
#include "TipDialogLog.h"

#include <QPixmap>
#include <QPushButton>

namespace {
constexpr int kDialogWidth = 320;
constexpr int kDialogHeight = 168;
} // namespace

TipDialogWithButtom::TipDialogWithButtom(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::TipDialogWithButtom)
{
    ui->setupUi(this);
    // The form is drawn larger in the designer; the dialog itself never changes size.
    setFixedSize(kDialogWidth, kDialogHeight);
    setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
    // OK ends exec() with 1 and Cancel with 0; the main window's exit question compares the result
    // with 1.
    connect(ui->okBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->cancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TipDialogWithButtom::~TipDialogWithButtom()
{
    delete ui;
}

void TipDialogWithButtom::setIconPath(const QString &path)
{
    const QPixmap pixmap(path);
    // The icons come from resources another component registers; without them the label stays empty.
    if (pixmap.isNull())
        qCDebug(lcTipDialog) << "no icon at" << path;
    ui->iconLabel->setPixmap(pixmap);
}

void TipDialogWithButtom::setTipText(const QString &text)
{
    ui->textLabel->setText(text);
}

void TipDialogWithButtom::setCancelBtnVisible(bool visible)
{
    if (!visible)
        ui->cancelBtn->hide();
}

int TipDialogWithButtom::showTipDialog(const QString &iconPath, const QString &text, QWidget *parent)
{
    TipDialogWithButtom dialog(parent);
    dialog.setIconPath(iconPath);
    dialog.setTipText(text);
    return dialog.exec();
}

// Without Cancel the Escape key still rejects the dialog, so the result can be 0 here too.
int TipDialogWithButtom::showTipDialogOkOnly(const QString &iconPath, const QString &text, QWidget *parent)
{
    TipDialogWithButtom dialog(parent);
    dialog.setIconPath(iconPath);
    dialog.setTipText(text);
    dialog.setCancelBtnVisible(false);
    return dialog.exec();
}

void TipDialogWithButtom::onClose()
{
    close();
}

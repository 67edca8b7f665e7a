// A frameless dialog with the toolkit's look: a title bar, a centre area and a row of confirm and cancel buttons.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace quillui {

class BaseDialog : public QDialog
{
    Q_OBJECT
public:
    // Object names style sheets select by.
    static constexpr char TitleBarName[] = "dialogTitleBar";
    static constexpr char TitleLabelName[] = "dialogTitleLabel";
    static constexpr char CenterAreaName[] = "dialogCenterArea";
    static constexpr char ConfirmButtonName[] = "dialogConfirmButton";
    static constexpr char CancelButtonName[] = "dialogCancelButton";

    // The title bar and the centre area are always there. The seven switches choose the rest:
    //   showIcon      the application's window icon at the left of the title bar
    //   showMinimize  a Minimize button in the title bar
    //   showMaximize  a Maximize/Restore button in the title bar
    //   resizable     a size grip in the bottom-right corner (otherwise the user cannot resize)
    //   showClose     a Close button in the title bar; it rejects the dialog (exec() gives 0)
    //   showConfirm   the confirm button of the bottom row; it accepts (exec() gives 1)
    //   showCancel    the cancel button of the bottom row; it rejects (exec() gives 0)
    // Without either bottom button the row is left out.
    BaseDialog(bool showIcon, bool showMinimize, bool showMaximize, bool resizable, bool showClose, bool showConfirm,
               bool showCancel, QWidget *parent = nullptr);

    // The text of the dialog's title bar; its window title (what task bars show) stays the dialog's own.
    void setTitle(const QString &title);
    QString title() const;
    void SetFixedSize(int width, int height);
    // The widget becomes the centre content (reparented); a previous one is deleted.
    void setCenterWidget(QWidget *widget);
    void setCenterMargin(int margin);
    // Null when the corresponding switch was off.
    QPushButton *getConfirmButtom() const;
    QPushButton *getCancelButtom() const;
    QToolButton *getCloseButton() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_frame = nullptr;
    QWidget *m_titleBar = nullptr;
    QLabel *m_titleLabel = nullptr;
    QToolButton *m_closeButton = nullptr;
    QWidget *m_centerArea = nullptr;
    QVBoxLayout *m_centerLayout = nullptr;
    QWidget *m_centerWidget = nullptr;
    QPushButton *m_confirmButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
};

} // namespace quillui

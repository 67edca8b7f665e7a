// A frameless main window with the toolkit's title bar above a scrollable content widget.
#pragma once

#include <QMainWindow>

class QScrollArea;

namespace quillui {

class WindowTitle;

class ToolMainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit ToolMainWindow(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    WindowTitle *winTitle() const;
    // The content widget; it has no layout until the user gives it one.
    QWidget *getSetupUiWidget() const;

    void setScrollBarWidgetHorizontalPolicy(Qt::ScrollBarPolicy policy);
    void setScrollBarWidgetVerticalPolicy(Qt::ScrollBarPolicy policy);
    QScrollArea *scrollArea() const;

protected:
    bool event(QEvent *event) override;

private:
    WindowTitle *m_title = nullptr;
    QScrollArea *m_scrollArea = nullptr;
    QWidget *m_content = nullptr;
};

} // namespace quillui

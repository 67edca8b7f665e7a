// A plain widget of the toolkit that paints its style-sheet background, so panels can be styled by object name.
#pragma once

#include <QWidget>

namespace quillui {

class Widget : public QWidget
{
    Q_OBJECT
public:
    explicit Widget(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace quillui

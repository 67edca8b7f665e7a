#include "quillon/ShareTools.h"

#include "QuillonLog.h"

#include <QStyle>
#include <QWidget>

namespace ShareTools {

void reloadStyle(QWidget *widget)
{
    if (!widget)
        return;
    QStyle *style = widget->style();
    style->unpolish(widget);
    style->polish(widget);
    widget->update();
}

void debugMessage(const QString &line)
{
    // The callers' own line, as published: on by default, unlike this module's developer lines in lcQuillon.
    qDebug().noquote() << line;
}

} // namespace ShareTools

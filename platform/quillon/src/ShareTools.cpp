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
    qCDebug(lcQuillon).noquote() << line;
}

} // namespace ShareTools

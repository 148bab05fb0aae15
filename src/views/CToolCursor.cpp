#include "CToolCursor.h"

#include <QPainter>
#include <QPixmap>

QColor CToolCursor::ToolColour(int toolType)
{
    switch (toolType) {
    case 0:
        return QColor(0, 255, 255);
    case 1:
        return QColor(0, 255, 0);
    case 2:
        return QColor(255, 255, 0);
    case 3:
        return QColor(255, 0, 255);
    case 4:
        return QColor(0, 0, 255);
    default:
        return QColor(230, 30, 30);
    }
}

QCursor CToolCursor::ForTool(int toolType)
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    // The cross, white under black so that it shows on every colour.
    const int c = 8;
    p.setPen(QPen(Qt::white, 3));
    p.drawLine(c, 0, c, 16);
    p.drawLine(0, c, 16, c);
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(c, 0, c, 16);
    p.drawLine(0, c, 16, c);
    // What the tool edits: a line with a point, or a point alone.
    const QColor colour = ToolColour(toolType);
    p.setRenderHint(QPainter::Antialiasing, true);
    if (toolType != 5) {
        p.setPen(QPen(Qt::black, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(14, 29, 28, 17);
        p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(14, 29, 28, 17);
    }
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(colour);
    p.drawRect(18, 20, 5, 5);
    p.end();
    return QCursor(pm, c, c);
}

#include "CBusyCursor.h"

#include <QCursor>
#include <QGuiApplication>

CBusyCursor::CBusyCursor()
{
    // Only a program with a screen has a cursor to change.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        m_Set = true;
    }
}

CBusyCursor::~CBusyCursor()
{
    if (m_Set)
        QGuiApplication::restoreOverrideCursor();
}

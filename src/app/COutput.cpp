/*
 * Creates the Output dock bar around a plain text edit that does not wrap lines and always shows
 * its vertical scroll bar; Edit() gives other code access to it.
 */
#include "COutput.h"

#include <QFontDatabase>
#include <QPlainTextEdit>

COutput::COutput(QWidget* parent) : QDockWidget("Output", parent)
{
    setObjectName("Output");
    setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    setAllowedAreas(Qt::AllDockWidgetAreas);
    m_Edit = new QPlainTextEdit(this);
    m_Edit->setObjectName("OutputEdit");
    m_Edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_Edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setWidget(m_Edit);
    resize(200, 100);
}

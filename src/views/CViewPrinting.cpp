#include "CViewPrinting.h"

#include "CDialogRunner.h"
#include "CMainFrame.h"

#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace {
// The main frame's printer; a view outside the main frame prints on one of
// its own.
template <typename Body> void WithPrinter(QWidget* view, const QString& docName, Body body)
{
    QPrinter* printer = CMainFrame::PrinterFor(view);
    if (printer) {
        printer->setDocName(docName);
        body(*printer);
        return;
    }
    QPrinter own(QPrinter::HighResolution);
    own.setDocName(docName);
    body(own);
}
} // namespace

void CViewPrinting::Print(QWidget* view, const QString& docName, const PagePainter& paint)
{
    WithPrinter(view, docName, [&](QPrinter& printer) {
        QPrintDialog dialog(&printer, view);
        if (CDialogRunner::Exec(dialog) == QDialog::Accepted)
            paint(printer);
    });
}

void CViewPrinting::Preview(QWidget* view, const QString& docName, const PagePainter& paint)
{
    WithPrinter(view, docName, [&](QPrinter& printer) {
        QPrintPreviewDialog dialog(&printer, view);
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, view, [&paint](QPrinter* p) { paint(*p); });
        CDialogRunner::Exec(dialog);
    });
}

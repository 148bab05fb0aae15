/*
 * Runs the print or preview dialog on the caller's printer, or on a temporary high-resolution one,
 * naming the document and calling the caller's page painter.
 */
#include "CViewPrinting.h"

#include "CDialogRunner.h"

#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace {
// The run's printer; without one, a printer of the view's own.
template <typename Body> void WithPrinter(QPrinter* printer, const QString& docName, Body body)
{
    if (printer) {
        // A shared printer keeps its dialog choices between calls; only its document name is set
        // each time.
        printer->setDocName(docName);
        body(*printer);
        return;
    }
    // This printer lives only for the one call, so its settings are lost afterwards.
    QPrinter own(QPrinter::HighResolution);
    own.setDocName(docName);
    body(own);
}
} // namespace

void CViewPrinting::Print(QWidget* view, QPrinter* printer, const QString& docName, const PagePainter& paint)
{
    WithPrinter(printer, docName, [&](QPrinter& printer) {
        QPrintDialog dialog(&printer, view);
        if (CDialogRunner::Exec(dialog) == QDialog::Accepted)
            paint(printer);
    });
}

void CViewPrinting::Preview(QWidget* view, QPrinter* printer, const QString& docName, const PagePainter& paint)
{
    WithPrinter(printer, docName, [&](QPrinter& printer) {
        QPrintPreviewDialog dialog(&printer, view);
        // paint is captured by reference. That is valid because the dialog runs and ends inside
        // this lambda. The connection also ends if the view goes away.
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, view, [&paint](QPrinter* p) { paint(*p); });
        CDialogRunner::Exec(dialog);
    });
}

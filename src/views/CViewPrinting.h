#pragma once

#include <QString>

#include <functional>

class QPrinter;
class QWidget;

// File > Print... and File > Print Preview of a view, on the printer of the
// run (from the document's shell), so that the choices of Print Setup (and
// of earlier print dialogs) hold for every print of the run.
class CViewPrinting {
public:
    using PagePainter = std::function<void(QPrinter&)>;

    // The print dialog; on OK paint prints onto the printer.
    // printer null: one of the view's own.
    static void Print(QWidget* view, QPrinter* printer, const QString& docName, const PagePainter& paint);
    // The preview window, which calls paint whenever it shows the pages.
    static void Preview(QWidget* view, QPrinter* printer, const QString& docName, const PagePainter& paint);
};

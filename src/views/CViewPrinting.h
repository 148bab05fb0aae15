#pragma once

#include <QString>

#include <functional>

class QPrinter;
class QWidget;

// File > Print... and File > Print Preview of a view, on the printer of the
// main frame the view lives in, so that the choices of Print Setup (and of
// earlier print dialogs) hold for every print of the run.
class CViewPrinting {
public:
    using PagePainter = std::function<void(QPrinter&)>;

    // The print dialog; on OK paint prints onto the printer.
    static void Print(QWidget* view, const QString& docName, const PagePainter& paint);
    // The preview window, which calls paint whenever it shows the pages.
    static void Preview(QWidget* view, const QString& docName, const PagePainter& paint);
};

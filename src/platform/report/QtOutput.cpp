/*
 * Prints and previews layouts on a QPrinter. Both roads set the printer to the layout's page,
 * render the layout to a page model and let PagePainter draw it. Printing asks for the printer
 * before it renders, while the preview renders first and redraws the same model whenever the
 * dialog asks for its pages.
 */
#include "QtOutput.h"
#include "Layout.h"
#include "PagePainter.h"
#include "RenderedReport.h"
#include "platform/ui/QtUi.h"

#include <QAction>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QToolBar>

namespace report {

void QtOutput::setUpPrinter(QPrinter& printer, const PageSetup& page, const QString& documentName)
{
    printer.setPageSize(page.qtPageSize());
    printer.setPageOrientation(page.orientation() == Orientation::Landscape ? QPageLayout::Landscape
                                                                           : QPageLayout::Portrait);
    // Full page with zero margins puts the painter's origin at the sheet's corner. The renderer
    // has already added the layout's margins to the item positions, so printer margins would shift
    // everything twice.
    printer.setFullPage(true);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    printer.setDocName(documentName);
}

bool QtOutput::printRendered(QPrinter& printer, const RenderedReport& rendered)
{
    QPainter painter;
    if (!painter.begin(&printer)) {
        ui::showError(QStringLiteral("Unable to print \"%1\" on the printer %2.")
                          .arg(rendered.documentName, printer.printerName()));
        return false;
    }
    const bool ok = PagePainter::paintAll(painter, rendered, printer);
    // end() comes first in the test so that the print job is closed even when painting failed;
    // with the operands swapped it would be skipped.
    if (!painter.end() || !ok) {
        ui::showError(QStringLiteral("Unable to print \"%1\" on the printer %2.")
                          .arg(rendered.documentName, printer.printerName()));
        return false;
    }
    return true;
}

bool QtOutput::print(Layout& layout, const PrintOptions& options)
{
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer, layout.page(), layout.documentName());
    // The caller's printer name wins over the layout's; with both empty the printer keeps its
    // default.
    const QString name = options.printerName.isEmpty() ? layout.printerName() : options.printerName;
    if (!name.isEmpty())
        printer.setPrinterName(name);
    printer.setCopyCount(options.copies);
    // Asked before rendering, so a cancelled dialog costs no rendering and runs none of the
    // layout's handlers.
    if (options.showDialog && !ui::choosePrinter(printer))
        return false;
    return printRendered(printer, layout.render());
}

void QtOutput::preparePreview(QPrintPreviewDialog& dialog, const RenderedReport& rendered, const QString& caption,
                              int zoomPercent)
{
    dialog.setWindowTitle(caption);
    dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
    // The report is captured by reference and painted anew at every request, so it must outlive
    // the dialog.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&rendered](QPrinter* printer) {
        QPainter painter(printer);
        PagePainter::paintAll(painter, rendered, *printer);
    });
    QPrintPreviewWidget* widget = dialog.findChild<QPrintPreviewWidget*>();
    if (widget) {
        // A zoom of 150 becomes the factor 1.5; zero or less fits the page to the window's width.
        if (zoomPercent > 0) {
            widget->setZoomMode(QPrintPreviewWidget::CustomZoom);
            widget->setZoomFactor(zoomPercent / 100.0);
        } else {
            widget->setZoomMode(QPrintPreviewWidget::FitToWidth);
        }
    }
    // A window manager's title bar may be out of reach or missing: the preview closes from its toolbar.
    if (auto* bar = dialog.findChild<QToolBar*>()) {
        bar->addSeparator();
        QAction* close = bar->addAction(QStringLiteral("&Close"));
        close->setObjectName(QStringLiteral("previewClose"));
        QObject::connect(close, &QAction::triggered, &dialog, &QDialog::reject);
    }
    // The preview's own print button would open Qt's print dialog directly; ours goes through the ui
    // service like every other dialog.
    for (QAction* action : dialog.findChildren<QAction*>()) {
        if (action->text().remove('&') != QStringLiteral("Print"))
            continue;
        // Drops every receiver of the signal, so that Qt's own dialog does not open beside ours.
        QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
        QObject::connect(action, &QAction::triggered, &dialog, [&dialog, widget] {
            // Cancelling the printer choice leaves the preview open; after printing it closes.
            QPrinter* printer = dialog.printer();
            if (!printer || !ui::choosePrinter(*printer))
                return;
            if (widget)
                widget->print();
            dialog.accept();
        });
    }
}

void QtOutput::preview(Layout& layout)
{
    // Declared before the dialog, as is the printer, so both are destroyed after the dialog that
    // uses them.
    const RenderedReport rendered = layout.render();
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer, layout.page(), layout.documentName());
    if (!layout.printerName().isEmpty())
        printer.setPrinterName(layout.printerName());
    QPrintPreviewDialog dialog(&printer);
    preparePreview(dialog, rendered, layout.previewCaption(), layout.previewZoom());
    ui::execDialog(dialog);
}

} // namespace report

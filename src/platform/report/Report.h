#pragma once
// The banded report layer: include this one header to declare, render, print, preview and export
// report layouts.
//
// A layout is a page set-up, bands and groups, fed by data sources; lengths are in units, thousandths
// of a millimetre (report::mm(6.35) == 6350); fonts are points.
//
//     report::MemoryDataSource rows;                  // or loadFromQuery(query), or ModelDataSource
//     report::Layout layout;
//     layout.page().setPaper(report::Paper::Letter, report::Orientation::Landscape).setMargins(6350);
//     layout.setDocumentName("Report").setPreviewCaption("Error Report").setPreviewZoom(100);
//     layout.setMainSource(&rows);
//     layout.addSource("company", &companyRows);      // secondary source, read at its current row
//
//     auto& header = layout.pageHeader().setHeight(12700);
//     header.addLabel("lblTitle", "IRASLINE ERROR LISTING").setGeometry(0, 0, 80000).setFontSize(10)
//         .setUnderline();
//     header.addSystemVariable("sysPage", report::SystemVariableKind::PageSetDesc)
//         .setGeometry(200000, 0, 60000).setAlignment(report::Align::Right);   // "Page 1 of 3"
//
//     auto& byEmployee = layout.addGroup("grpEmp", "EMP_NO").setNewPage();
//     byEmployee.header().setHeight(5000).addDataText("txtName", "EMP_NAME").setGeometry(0, 0, 60000);
//     byEmployee.footer().setHeight(5000).addSum("calcTotal", "AMOUNT", "grpEmp")
//         .setGeometry(150000, 0, 30000).setFormat("#,##0.00").setAlignment(report::Align::Right);
//
//     auto& detail = layout.detail().setHeight(4233);
//     detail.addMemo("memoMsg", "MSG").setGeometry(0, 0, 250000);   // word-wrapped, band grows
//     detail.addDataText("txtAmount", "AMOUNT").setGeometry(150000, 0, 30000).setFormat("#,##0.00")
//         .onGetText([&](report::Element&, QString& text) {
//             if (rows.value("AMOUNT").toDouble() == 0) text = "NA";
//         });
//     detail.addLabel("lblMonthly", "Monthly and").setGeometry(10000, 0, 15000)
//         .onBeforePrint([&](report::Element& e) { e.setStrikeOut(rows.text("PAY") != "M"); });
//
//     report::printAndPreview(layout, actionCode == "P");   // print dialog, then the preview window
//     report::print(layout, {false, "Office Laser"});        // straight to a named printer
//     report::writePdf(layout, path);                        // WriteResult: ok / error
//     report::RenderedReport pages = layout.render();        // the render model tests assert on
//     report::writePng(pages, 0, "page1.png");
//
// Tests replace printer and preview with report::OutputGuard (RecordingOutput), which records each
// request with its rendered pages.
#include "Band.h"
#include "DataSource.h"
#include "DisplayFormat.h"
#include "Element.h"
#include "FileExport.h"
#include "Fonts.h"
#include "Group.h"
#include "Layout.h"
#include "ListingColumns.h"
#include "MemoryDataSource.h"
#include "ModelDataSource.h"
#include "Output.h"
#include "PagePainter.h"
#include "PageSetup.h"
#include "RecordingOutput.h"
#include "RenderedReport.h"
#include "Renderer.h"

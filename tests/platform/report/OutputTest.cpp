/*
 * Checks what leaves the report code: PDF files, page images, recorded print and preview requests,
 * and the fonts used to draw. Most tests build a layout, write it into a temporary folder and read
 * the file back with external command-line tools, so the PDF is judged by another program than the
 * one that wrote it. Tests that need such a tool skip themselves when it is not installed. Page
 * counts rest on the shared 100-row listing, which takes three Letter pages.
 */
#include "ListingFixture.h"
#include "platform/paths/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace report;
using report_testing::makeListing;

namespace {

bool haveTool(const char* name) { return !QStandardPaths::findExecutable(name).isEmpty(); }

// Runs a tool to its end, waiting at most 60 seconds, and returns its standard output only. A tool
// that cannot start gives an empty string, so the caller's check on the text fails. The exit code
// is stored only when a pointer is passed.
QString run(const QString& program, const QStringList& args, int* exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    if (exitCode)
        *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Page sizes in points from qpdf's JSON (version 2: objects under "qpdf"), one per page.
std::vector<QSizeF> pdfPageSizes(const QString& path)
{
    // Both keys are needed: "pages" lists the page references in order, and "qpdf" holds the
    // objects they refer to.
    const QJsonDocument doc =
        QJsonDocument::fromJson(run("qpdf", {"--json=2", "--json-key=pages", "--json-key=qpdf", path}).toUtf8());
    const QJsonArray qpdf = doc.object().value("qpdf").toArray();
    // The first element of the "qpdf" array describes the file and the second maps object names to
    // objects. Output that is not JSON ends here as an empty object, and the function then returns
    // no sizes.
    const QJsonObject objects = qpdf.size() > 1 ? qpdf[1].toObject() : QJsonObject();
    std::vector<QSizeF> sizes;
    for (const auto& page : doc.object().value("pages").toArray()) {
        // A page's reference such as "3 0 R" is stored in the object map under "obj:3 0 R".
        const QString ref = "obj:" + page.toObject().value("object").toString();
        const QJsonArray box =
            objects.value(ref).toObject().value("value").toObject().value("/MediaBox").toArray();
        // A MediaBox holds two opposite corners, so the size is a difference and not simply the
        // last two numbers. A page without four numbers adds nothing, which makes the callers'
        // check on the page count fail.
        if (box.size() == 4)
            sizes.emplace_back(box[2].toDouble() - box[0].toDouble(), box[3].toDouble() - box[1].toDouble());
    }
    return sizes;
}

TEST(ReportPdf, ListingIsWrittenWithItsPagesSizesTextsAndEmbeddedFonts)
{
    if (!haveTool("qpdf") || !haveTool("pdftotext"))
        GTEST_SKIP() << "qpdf or pdftotext is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto listing = makeListing(100);
    const QString path = dir.filePath("listing.pdf");
    const WriteResult written = writePdf(listing->layout, path);
    ASSERT_TRUE(written.ok) << written.error.toStdString();

    // The body has 279400 - 12700 - 20000 - 10000 = 236700 units a page. 100 details of 5000,
    // three group headers and footers of 6000 each and the 12000 summary need 548000, so the
    // listing fills two pages and part of a third.
    EXPECT_EQ(run("qpdf", {"--show-npages", path}).trimmed(), "3");
    const auto sizes = pdfPageSizes(path);
    ASSERT_EQ(sizes.size(), 3u);
    for (const QSizeF& s : sizes) {
        // Letter is 8.5 by 11 inches, at 72 points an inch.
        EXPECT_NEAR(s.width(), 612, 1);
        EXPECT_NEAR(s.height(), 792, 1);
    }
    const QString text = run("pdftotext", {"-layout", path, "-"});
    EXPECT_TRUE(text.contains("EMPLOYEE LISTING"));
    EXPECT_TRUE(text.contains("Page 1 of 3"));
    EXPECT_TRUE(text.contains("Page 3 of 3"));
    EXPECT_TRUE(text.contains("Employee 100"));
    EXPECT_TRUE(text.contains("Grand Total"));
    // Row 0 holds 1 cent, so the text looked for is 0.01, with its leading zero and padded cents.
    EXPECT_TRUE(text.contains(report_testing::money(listing->cents[0])));

    if (haveTool("pdffonts")) {
        const QString fonts = run("pdffonts", {path});
        EXPECT_TRUE(fonts.contains("LiberationSans")) << fonts.toStdString();
        // pdffonts prints a heading and a ruler before the fonts, and the split leaves an empty
        // last line; neither describes a font.
        for (const QString& line : fonts.split('\n').mid(2)) {
            if (!line.trimmed().isEmpty()) {
                EXPECT_TRUE(line.contains(" yes ")) << "font not embedded: " << line.toStdString();
            }
        }
    }
}

TEST(ReportPdf, LandscapeA4PagesKeepTheirSize)
{
    if (!haveTool("qpdf"))
        GTEST_SKIP() << "qpdf is not installed";
    QTemporaryDir dir;
    Layout l;
    l.page().setPaper(Paper::A4, Orientation::Landscape).setMargins(mm(6.35));
    // No data source is set: a page header alone still has to give one page.
    l.pageHeader().setHeight(10000).addLabel("lblTitle", "A8B ERROR LISTING").setGeometry(0, 0, 60000).setUnderline();
    const QString path = dir.filePath("a4.pdf");
    ASSERT_TRUE(writePdf(l, path).ok);
    const auto sizes = pdfPageSizes(path);
    ASSERT_EQ(sizes.size(), 1u);
    // A4 is 297 by 210 mm, and 297 / 25.4 * 72 = 841.9 points. The long side must come out as the
    // width, so a page stored upright would fail.
    EXPECT_NEAR(sizes[0].width(), 841.9, 1);
    EXPECT_NEAR(sizes[0].height(), 595.3, 1);
}

TEST(ReportPdf, UnwritablePathGivesAMessageAndNoFile)
{
    QTemporaryDir dir;
    // The parent folder does not exist, and the writer is expected to fail and not to create it.
    const QString path = dir.filePath("missing-folder/out.pdf");
    auto listing = makeListing(5);
    const WriteResult written = writePdf(listing->layout, path);
    EXPECT_FALSE(written.ok);
    EXPECT_TRUE(written.error.contains(path)) << written.error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path));
    // The temporary folder itself must hold no files either, so a partial file left one level up
    // would be caught.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

// A device that fills up part-way: each writer, limited to fewer bytes than its file needs, reports
// the failure and leaves the file that was there before untouched, whichever write was the one that
// failed (the last one included).
TEST(ReportFiles, AWriterThatCannotWriteTheWholeFileFailsAndKeepsThePreviousFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto listing = makeListing(100);
    // The report is rendered once and the lambdas below hold it by reference, so the limited
    // writes differ only in the limit.
    const RenderedReport r = listing->layout.render();
    const struct {
        const char* name;
        std::function<WriteResult(const QString&)> write;
    } writers[] = {
        {"pdf", [&](const QString& path) { return writePdf(r, path); }},
        {"png", [&](const QString& path) { return writePng(r, 0, path, 150); }},
    };
    for (const auto& writer : writers) {
        const QString whole = dir.filePath(QStringLiteral("whole.") + writer.name);
        ASSERT_TRUE(writer.write(whole).ok);
        const qint64 size = QFileInfo(whole).size();
        // The limits below are meant to be smaller than the file. Above 20000 bytes this holds for
        // the fixed 16384 too, and size - 1000 stays positive.
        ASSERT_GT(size, 20000) << writer.name;
        // The limits move the failure through the file: size - 1 lacks only the last byte, while
        // 100 stops near the start.
        for (const qint64 limit : {size - 1, size - 1000, size / 2, qint64(16384), qint64(100)}) {
            SCOPED_TRACE(std::string(writer.name) + " limited to " + std::to_string(limit));
            const QString path = dir.filePath(QStringLiteral("out.") + writer.name);
            QFile previous(path);
            ASSERT_TRUE(previous.open(QIODevice::WriteOnly | QIODevice::Truncate));
            previous.write("previous");
            previous.close();

            // The limit is lifted straight after the write, before any check can leave the test,
            // so that it does not reach later writes.
            paths::setOutputSizeLimitForTests(limit);
            const WriteResult written = writer.write(path);
            paths::setOutputSizeLimitForTests(0);
            EXPECT_FALSE(written.ok);
            EXPECT_TRUE(written.error.contains(path)) << written.error.toStdString();
            QFile kept(path);
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), QByteArray("previous"));
            // Only the whole file and the previous one may be there. Hidden files are counted as
            // well, so a temporary file with a leading dot would show up.
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
        }
        ASSERT_TRUE(writer.write(dir.filePath(QStringLiteral("again.") + writer.name)).ok) << "the limit is gone";
        QFile::remove(dir.filePath(QStringLiteral("again.") + writer.name));
        // Both files go before the next writer starts, or its count of two would be wrong.
        QFile::remove(whole);
        QFile::remove(dir.filePath(QStringLiteral("out.") + writer.name));
    }
}

TEST(ReportImage, PageScreenshotIsKeptAsATestArtefact)
{
    auto listing = makeListing(100);
    const RenderedReport r = listing->layout.render();
    // This folder is not a temporary one, so the images remain after the run.
    const QString folder = QStringLiteral(KOVRA_TEST_ARTEFACTS);
    ASSERT_TRUE(QDir().mkpath(folder));
    // Page indexes start at 0 and file names at 1. Index 2 is the last of the three pages, the one
    // with the grand total.
    for (int page : {0, 2}) {
        const QString path = folder + QString("/report-listing-page%1.png").arg(page + 1);
        const WriteResult written = writePng(r, page, path, 150);
        ASSERT_TRUE(written.ok) << written.error.toStdString();
        std::cout << "report page image: " << path.toStdString() << std::endl;
    }

    const QImage image = renderPageImage(r, 0, 150);
    ASSERT_EQ(image.size(), QSize(1275, 1650)) << "Letter at 150 dpi";
    // Counts the dark pixels in a rectangle given in report units. An inch is 25400 units, so at
    // 150 dpi the x of 210500 falls on pixel 1243. Both edges are included, so the rectangle has
    // to lie within the page.
    auto inkIn = [&](const QRect& unitsRect) {
        int dark = 0;
        const double k = 150 / 25400.0;
        for (int y = int(unitsRect.top() * k); y <= int(unitsRect.bottom() * k); ++y)
            for (int x = int(unitsRect.left() * k); x <= int(unitsRect.right() * k); ++x)
                dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
        return dark;
    };
    EXPECT_GT(inkIn(r.pages[0].find("lblTitle")->rect), 50) << "the title is drawn";
    EXPECT_GT(inkIn(r.pages[0].find("txtAmount")->rect), 20) << "amounts are drawn";
    // The page is 215900 units wide and its right margin begins at 209550, so this strip from
    // 210500 to 214500 lies wholly inside the margin.
    EXPECT_EQ(inkIn(QRect(210500, 30000, 4000, 230000)), 0) << "the right margin stays white";
    // Three pages have the indexes 0 to 2. One past the end gives a null image, and writing such a
    // page fails.
    EXPECT_TRUE(renderPageImage(r, 3).isNull());
    EXPECT_FALSE(writePng(r, 7, folder + "/none.png").ok);
}

TEST(ReportOutput, RecordingOutputSeesPrintThenPreviewWithTheSameRendering)
{
    auto listing = makeListing(100);
    // Requests made while the guard exists are recorded, so the test can inspect them through it.
    OutputGuard out;
    EXPECT_TRUE(printAndPreview(listing->layout, true));
    ASSERT_EQ(out->requests.size(), 2u);
    EXPECT_EQ(out->requests[0].kind, RecordingOutput::Kind::Print);
    EXPECT_EQ(out->requests[1].kind, RecordingOutput::Kind::Preview);
    EXPECT_EQ(out->requests[1].caption, "Listing Report");
    EXPECT_EQ(out->requests[1].zoom, 100);
    EXPECT_EQ(out->requests[0].rendered.pageCount(), 3);
    // Both requests must carry equal renderings, so what is previewed is what was printed.
    EXPECT_TRUE(out->requests[0].rendered == out->requests[1].rendered);

    // Clearing first makes the counts below cover just the next two calls. Together they leave one
    // print and one preview request, and the declined print carries no pages.
    out->requests.clear();
    out->acceptPrint = false;
    EXPECT_FALSE(print(listing->layout));
    EXPECT_TRUE(printAndPreview(listing->layout, false));
    EXPECT_EQ(out->count(RecordingOutput::Kind::Print), 1);
    EXPECT_EQ(out->count(RecordingOutput::Kind::Preview), 1);
    EXPECT_EQ(out->last(RecordingOutput::Kind::Print)->rendered.pageCount(), 0);

    listing->layout.setPrinterName("Office Laser");
    // acceptPrint is still false, yet this print succeeds because its first option is false. The
    // printer name passed is empty, and the recorded options must carry the one set on the layout.
    EXPECT_TRUE(print(listing->layout, {false, QString(), 1}));
    EXPECT_EQ(out->last(RecordingOutput::Kind::Print)->options.printerName, "Office Laser");
}

TEST(ReportFonts, WindowsFontNamesDrawWithMetricCompatibleFonts)
{
    // The substitutions have to be installed before the fonts below are resolved.
    installFontSubstitutions();
    const struct {
        const char* named;
        const char* drawnWith;
    } cases[] = {{"Arial", "Liberation Sans"}, {"Courier New", "Liberation Mono"}};
    for (const auto& c : cases) {
        QFont named(c.named);
        named.setPointSizeF(10);
        // QFontInfo reports the font really used and not the one asked for, so this fails when the
        // substitute is not installed.
        EXPECT_EQ(QFontInfo(drawingFont(named)).family().toStdString(), c.drawnWith);
        QFont direct(c.drawnWith);
        direct.setPointSizeF(10);
        const QString sample = "Employee's Remuneration 1,234.56";
        // Equal widths matter because text laid out for the named font must fit the same boxes.
        // Both fonts have the same size, since the advance grows with it.
        EXPECT_DOUBLE_EQ(QFontMetricsF(drawingFont(named)).horizontalAdvance(sample),
                         QFontMetricsF(drawingFont(direct)).horizontalAdvance(sample));
    }
}

} // namespace

// Names and addresses in Singapore's official languages print with their own glyphs: the fonts that
// carry Tamil and Chinese are embedded beside the form's own, each as the subset the page uses.
TEST(ReportPdf, TamilChineseAndMalayTextsEmbedTheirFontsAsSubsets)
{
    if (!haveTool("pdffonts") || !haveTool("pdftotext"))
        GTEST_SKIP() << "pdffonts or pdftotext is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Layout layout;
    layout.page().setPaper(Paper::A4, Orientation::Portrait).setMargins(mm(10));
    // The Tamil and Chinese texts are written as UTF-8 bytes, so they do not depend on the
    // encoding of the source file.
    const QString tamil = QString::fromUtf8("\xe0\xae\xae\xe0\xaf\x81\xe0\xae\xa4\xe0\xaf\x8d\xe0\xae\xa4\xe0\xaf\x81");
    const QString chinese = QString::fromUtf8("\xe9\x99\x88\xe5\xa4\xa7\xe6\x96\x87");
    const QString malay = QStringLiteral("Nur Aisyah binti Abdullah");
    Band& header = layout.pageHeader().setHeight(mm(30));
    // Both labels ask for Arial, so their glyphs have to come from fallback fonts, which the
    // checks on the font list look for by name.
    header.addLabel("tamil", tamil).setGeometry(0, 0, mm(80), mm(5)).setFont("Arial", 8);
    header.addLabel("chinese", chinese).setGeometry(0, mm(6), mm(80), mm(5)).setFont("Arial", 8);
    header.addLabel("malay", malay).setGeometry(0, mm(12), mm(80), mm(5)).setFont("Courier New", 8);
    const QString path = dir.filePath("scripts.pdf");
    const WriteResult written = writePdf(layout, path);
    ASSERT_TRUE(written.ok) << written.error.toStdString();

    const QString fonts = run("pdffonts", {path});
    // An embedded subset is listed with a tag and a plus sign before its name, so the check
    // searches within the output and does not compare whole names.
    EXPECT_TRUE(fonts.contains("Lohit-Tamil")) << fonts.toStdString();
    EXPECT_TRUE(fonts.contains("WenQuanYi")) << fonts.toStdString();
    for (const QString& line : fonts.split('\n').mid(2)) {
        if (!line.trimmed().isEmpty()) {
            EXPECT_TRUE(line.contains(" yes ")) << "font not embedded: " << line.toStdString();
        }
    }
    // The Chinese font alone is megabytes: only the glyphs used are in the file.
    EXPECT_LT(QFileInfo(path).size(), 100 * 1024);
    const QString text = run("pdftotext", {path, "-"});
    EXPECT_TRUE(text.contains(chinese)) << text.toStdString();
    EXPECT_TRUE(text.contains(malay)) << text.toStdString();
}

// A shaped script prints its letters as clusters of glyphs that do not stand one for one for them; the
// PDF still gives each text back as it was written, in its place, beside Chinese and Latin texts,
// wrapped or aligned to the right.
TEST(ReportPdf, ShapedTextsReadBackAsTheyWereWritten)
{
    if (!haveTool("pdftotext"))
        GTEST_SKIP() << "pdftotext is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The escapes become bytes in the compiler's execution character set, and fromUtf8 needs that
    // set to be UTF-8.
    const QString name = QString::fromUtf8("\u0bae\u0bc1\u0ba4\u0bcd\u0ba4\u0bc1\u0b9a\u0bbe\u0bae\u0bbf "
                                           "\u0b95\u0bbf\u0bb0\u0bc1\u0bb7\u0bcd\u0ba3\u0ba9\u0bcd");
    const QString street = QString::fromUtf8("12 \u0bb5\u0bb3\u0bcd\u0bb3\u0bc1\u0bb5\u0bb0\u0bcd "
                                             "\u0ba4\u0bc6\u0bb0\u0bc1");
    const QString town = QString::fromUtf8("\u0b9a\u0bbf\u0b99\u0bcd\u0b95\u0baa\u0bcd\u0baa\u0bc2\u0bb0\u0bcd "
                                           "\u0b95\u0bca\u0bb2\u0bcd\u0bb2\u0bc8 (123456)");
    const QString chinese = QString::fromUtf8("\u9648\u5927\u6587");
    // The label only names the item in the layout; the text is what must come back. The same name
    // appears left and right aligned, so alignment must not change what is read.
    const struct {
        const char* label;
        QString text;
        double width;
        double height;
        bool wrap;
        Align alignment;
    } cases[] = {
        {"name", name, 80, 3.8, false, Align::Left},
        {"street with its number", street, 80, 3.8, false, Align::Left},
        {"two-part vowels and a postal code", town, 80, 3.8, false, Align::Left},
        {"right-aligned", name, 80, 3.8, false, Align::Right},
        {"Chinese", chinese, 80, 3.8, false, Align::Left},
        {"Latin", QStringLiteral("Nur Aisyah binti Abdullah"), 80, 3.8, false, Align::Left},
    };
    Layout layout;
    layout.page().setPaper(Paper::A4, Orientation::Portrait).setMargins(mm(10));
    Band& header = layout.pageHeader().setHeight(mm(60));
    // Rows are 6 mm apart and the counter advances inside the loop, so after the six cases the
    // wrapped label lands at 36 mm and ends at 48, within the 60 mm band.
    int row = 0;
    for (const auto& c : cases)
        header.addLabel(QString::fromLatin1(c.label), c.text)
            .setGeometry(0, mm(6 * row++), mm(c.width), mm(c.height))
            .setFont("Arial", 8)
            .setWordWrap(c.wrap)
            .setAlignment(c.alignment);
    // Two lines of a wrapped name read back as its two words.
    header.addLabel("wrapped", name).setGeometry(0, mm(6 * row), mm(20), mm(12)).setFont("Arial", 8).setWordWrap();
    const QString path = dir.filePath("shaped.pdf");
    const WriteResult written = writePdf(layout, path);
    ASSERT_TRUE(written.ok) << written.error.toStdString();

    QStringList lines;
    // pdftotext ends a page with a form feed. Trimming removes it, so it does not count as a line.
    for (const QString& line : run("pdftotext", {path, "-"}).split('\n'))
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    QStringList expected;
    for (const auto& c : cases)
        expected << c.text;
    // The 20 mm box is meant to break the name at its one space, so its two words are expected as
    // separate last lines.
    expected << name.section(' ', 0, 0) << name.section(' ', 1);
    // Comparing whole lists also catches lost, extra or reordered lines, which a search for each
    // text would miss.
    EXPECT_EQ(lines, expected) << lines.join('\n').toStdString();
}

#pragma once
// What the form tests share over the generation demo: a printed page's cells read back, a print run
// ended in its preview, the per-employee PDF store emptied for each test with a work folder of its
// own, and the PDF tools that read a written form back.
#include "engine/GenerationFixture.h"
#include "platform/report/Report.h"
#include "support/RecordingRunFeedback.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace form_test {

// The program's standard output once it has ended (a minute at the most).
inline QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline bool haveTool(const char* name) {
    return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty();
}

// The tools that count a PDF's pages and give its text.
inline bool pdfToolsInstalled() {
    return haveTool("qpdf") && haveTool("pdftotext");
}

// The PDF's text as laid out on its pages, after checking that it has `pages` of them.
inline QString pdfText(const QString& path, int pages) {
    EXPECT_EQ(run(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), path}).trimmed(),
              QString::number(pages));
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
}

class FormDemo : public generation_test::GenerationDemo {
protected:
    // The cell's text, "<hidden>" where the page lacks it or does not show it.
    static QString text(const report::RenderPage& page, const QString& name) {
        const report::RenderItem* item = page.find(name);
        return item && item->visible ? item->text : QStringLiteral("<hidden>");
    }
    static bool shown(const report::RenderPage& page, const char* name) {
        const report::RenderItem* item = page.find(QString::fromLatin1(name));
        return item && item->visible;
    }

    // The texts printed cut or over another text.
    static QStringList faults(const report::RenderedReport& pages) { return pages.layoutFaults(); }

    // Writes the employee's PDF of the store to `path`.
    void saveStoredPdf(const QString& empNo, const QString& path) {
        db::Query q(*conn);
        q.setSql(QStringLiteral("SELECT REPORT FROM E_IRAS WHERE EMPNO = :E"));
        q.bind(QStringLiteral("E"), empNo);
        ASSERT_TRUE(q.open() && !q.eof()) << q.lastError().toStdString();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(q.value(0).toByteArray());
    }

    // The form's print run, which ends well in a preview captioned `caption`: the pages shown.
    template <class Form> static report::RenderedReport printed(Form& form, const QString& caption) {
        report::OutputGuard output;
        const auto result = form.ButtonPrintClick();
        EXPECT_TRUE(result.IsOk()) << result.Message.toStdString();
        const auto* preview = output->last(report::RecordingOutput::Kind::Preview);
        EXPECT_NE(preview, nullptr);
        if (!preview)
            return {};
        EXPECT_EQ(preview->caption, caption);
        return preview->rendered;
    }
};

// `Fixture` with the per-employee PDF store, empty at the start of each test, and a work folder.
template <class Fixture> class WithStore : public Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        if (Fixture::HasFatalFailure())
            return;
        this->exec(QStringLiteral("DELETE FROM E_IRAS"));
        ASSERT_TRUE(work.isValid());
        this->context.WorkFolder = work.path();
    }

    QTemporaryDir work;
    RecordingRunFeedback feedback;
};

class StoreDemo : public WithStore<FormDemo> {};

} // namespace form_test

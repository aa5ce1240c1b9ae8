// The e-mail window's SMTP run (pause 0) over the demo company scaled to N employees, each employee
// mailed the year's four E-form PDFs (stored once before, untimed) to a local SMTP sink, against a
// floor that reads the same PDFs in one ordered pass, encrypts them with the same PDF library and
// sends as many messages, one connection each, to the same sink with the SMTP transport alone; and
// the same run through the e-mail window's own feedback (status bar, progress window, offscreen)
// beside the silent one. Floor, silent and window runs go by turns; the fastest of each counts.
//   bench_mail [N | --quick] [--runs R] [FOLDER]
#include "BenchStages.h"

#include "distribution/MailRun.h"
#include "platform/mail/MailMessage.h"
#include "platform/mail/SmtpTransport.h"
#include "platform/pdf/EncryptPdf.h"
#include "platform/settings/PrivateSettings.h"

#include <QApplication>
#include <cstdio>

namespace {

// One mail per employee with an address, its PDFs (read in one ordered pass, as the run reads them
// employee by employee) encrypted with its password; the mails sent.
int FloorRun(bench::Company& company, int port, const QString& ownerPassword)
{
    mail::SmtpSettings settings;
    settings.server = QStringLiteral("127.0.0.1");
    settings.port = port;
    const mail::SmtpTransport transport(settings);
    int sent = 0;
    mail::MailMessage message;
    QString empNo;
    const auto send = [&] {
        if (message.to.isEmpty())
            return true;
        const mail::ComposedMail composed = mail::composeMail(message);
        const mail::SmtpResult result =
            composed.ok() ? transport.send(message.from, message.to, composed.bytes) : mail::SmtpResult{};
        if (!result.accepted) {
            std::fprintf(stderr, "sending failed: %s %s\n", qPrintable(composed.error), qPrintable(result.description));
            return false;
        }
        ++sent;
        return true;
    };
    const bool read = bench::ReadStoredPdfs(company, [&](const bench::StoredPdf& pdf) {
        if (pdf.EmpNo != empNo || empNo.isNull()) {
            if (!empNo.isNull() && !send())
                return false;
            empNo = pdf.EmpNo;
            message = {};
            message.from = QStringLiteral("payroll@demo.test");
            message.to = pdf.Address;
            message.subject = QStringLiteral("IRAS documents");
            message.body = QStringLiteral("Dear employee, your documents of the year are attached.");
        }
        const pdf::EncryptedPdf locked = pdf::EncryptPdf(pdf.Report, pdf.Password, ownerPassword);
        if (!locked.ok()) {
            std::fprintf(stderr, "encryption failed: %s\n", qPrintable(locked.error));
            return false;
        }
        message.attachments.push_back({distribution::DocumentAttachmentName(empNo, pdf.Type, false, 2022), locked.bytes});
        return true;
    });
    return read && (empNo.isNull() || send()) ? sent : -1;
}

}  // namespace

int main(int argc, char** argv)
{
    bench::Headless();
    QApplication app(argc, argv);
    bench::InstallBenchUi();
    bench::Arguments arguments;
    bench::Company company;
    bench::SmtpSink sink;
    if (!bench::Start(argc, argv, arguments, company) || !sink.Start(3 * 3600))
        return 1;
    for (const bench::EForm& form : bench::EForms)
        if (bench::StoreEForm(company, form.Mode) < 0)
            return 1;
    int stored = 0;
    if (!bench::ReadStoredPdfs(company, [&](const bench::StoredPdf&) {
            ++stored;
            return true;
        }))
        return 1;
    QString error;
    const std::optional<QString> owner = PrivateSettings::require(PrivateSettings::MailPdfOwnerPassword,
                                                   QStringLiteral("The PDF owner password"), &error);
    if (stored == 0 || !owner) {
        std::fprintf(stderr, "nothing to mail %s\n", qPrintable(error));
        return 1;
    }
    std::printf("stored PDFs %d\n", stored);
    int mailed = 0;
    int mailedThroughWindow = 0;
    int floorSent = 0;
    bench::StagePeak peak;
    bench::StagePeak windowPeak;
    Timing floor;
    Timing stage;
    Timing windows;
    for (int i = 0; i < arguments.runs; ++i) {
        const bool ok = bench::TimeRun(
                            [&] {
                                floorSent = FloorRun(company, sink.Port(), *owner);
                                return floorSent >= 0;
                            },
                            floor)
                        && bench::TimeRun(
                            [&] {
                                return peak([&] {
                                    mailed = bench::SendMail(company, sink.Port());
                                    return mailed >= 0;
                                });
                            },
                            stage)
                        && bench::TimeRun(
                            [&] {
                                return windowPeak([&] {
                                    mailedThroughWindow =
                                        bench::SendMail(company, sink.Port(), bench::Through::Window);
                                    return mailedThroughWindow >= 0;
                                });
                            },
                            windows);
        if (!ok)
            return 1;
    }
    bench::PrintStage("mail run", floor, stage, peak.Mb());
    std::printf("    employees mailed %d (through the window %d, floor %d), cpu ms per mail %.1f (floor %.1f)\n", mailed,
                mailedThroughWindow, floorSent, mailed ? stage.cpu * 1000 / mailed : 0.0,
                floorSent ? floor.cpu * 1000 / floorSent : 0.0);
    bench::PrintThroughWindows("  through its window", stage, windows, windowPeak.Mb());
    return 0;
}

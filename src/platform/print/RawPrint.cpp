/*
 * Sends raw bytes to a printer as one job, through CUPS or into memory. createPrinter() returns
 * the CUPS printer unless a factory is installed, and SpoolerGuard installs one that records jobs
 * in its own spooler. A caller goes through open, startDocument, write and endDocument in that
 * order, since each step relies on the name or job the earlier ones stored.
 */
#include "RawPrint.h"

#include <QStringList>
#include <cups/cups.h>

namespace rawprint {

namespace {

class CupsPrinter : public Printer {
public:
    // Cancels a job that was created but never reached endDocument(), including one whose document
    // could not be started, so that it does not linger in the queue.
    ~CupsPrinter() override {
        if (job_ > 0 && !ended_)
            cupsCancelJob2(CUPS_HTTP_DEFAULT, name_.constData(), job_, 0);
    }
    bool open(const QString& name) override {
        QByteArray chosen = name.toUtf8();
        if (chosen.isEmpty()) {
            const char* fallback = cupsGetDefault();
            if (!fallback) {
                error_ = cupsLastError();
                return false;
            }
            // Copied at once, because the returned string belongs to CUPS.
            chosen = fallback;
        }
        cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, chosen.constData(), nullptr);
        if (!dest) {
            error_ = cupsLastError();
            return false;
        }
        // The destination was looked up only to prove that the printer exists; later calls use the
        // name.
        cupsFreeDests(1, dest);
        name_ = chosen;
        return true;
    }
    bool startDocument(const QString& documentName) override {
        job_ = cupsCreateJob(CUPS_HTTP_DEFAULT, name_.constData(), documentName.toUtf8().constData(), 0,
                             nullptr);
        if (job_ <= 0)
            return fail();
        // The raw format keeps CUPS from filtering the bytes, and the final 1 marks this as the
        // job's last document, so the job can print once it is finished.
        if (cupsStartDocument(CUPS_HTTP_DEFAULT, name_.constData(), job_, documentName.toUtf8().constData(),
                              CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE)
            return fail();
        return true;
    }
    bool write(const QByteArray& bytes) override {
        return cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.constData(), size_t(bytes.size())) ==
                       HTTP_STATUS_CONTINUE
                   ? true
                   : fail();
    }
    bool endDocument() override {
        ended_ = true;
        return cupsFinishDocument(CUPS_HTTP_DEFAULT, name_.constData()) == IPP_STATUS_OK ? true : fail();
    }
    int error() const override { return error_; }

private:
    // Called right after the failing request, since the next CUPS call replaces the last error.
    bool fail() {
        error_ = cupsLastError();
        return false;
    }
    QByteArray name_;
    int job_ = 0;
    bool ended_ = false;
    int error_ = 0;
};

class MemoryPrinter : public Printer {
public:
    explicit MemoryPrinter(MemorySpooler& spooler) : spooler_(spooler) {}
    bool open(const QString& name) override {
        const QString chosen = name.isEmpty() ? spooler_.defaultPrinter : name;
        if (chosen.isEmpty() || !spooler_.printers.contains(chosen)) {
            error_ = spooler_.openError;
            return false;
        }
        name_ = chosen;
        return true;
    }
    bool startDocument(const QString& documentName) override {
        // The job is recorded as not ended, and stays so if the printer is dropped before
        // endDocument().
        spooler_.jobs.push_back({name_, documentName, {}, false});
        // An index stays right when later jobs are appended; the initial -1 makes write() and
        // endDocument() fail before a document is started.
        index_ = int(spooler_.jobs.size()) - 1;
        return true;
    }
    bool write(const QByteArray& bytes) override {
        if (index_ < 0)
            return false;
        spooler_.jobs[size_t(index_)].bytes += bytes;
        return true;
    }
    bool endDocument() override {
        if (index_ < 0)
            return false;
        spooler_.jobs[size_t(index_)].ended = true;
        return true;
    }
    int error() const override { return error_; }

private:
    MemorySpooler& spooler_;
    QString name_;
    int index_ = -1;
    int error_ = 0;
};

PrinterFactory& factory() {
    static PrinterFactory installed;
    return installed;
}

} // namespace

std::unique_ptr<Printer> createPrinter() {
    if (factory())
        return factory()();
    return std::make_unique<CupsPrinter>();
}

// Handing back the previous factory lets guards nest, provided they are undone in reverse order.
PrinterFactory installFactory(PrinterFactory next) {
    PrinterFactory previous = std::move(factory());
    factory() = std::move(next);
    return previous;
}

SpoolerGuard::SpoolerGuard() {
    // The factory captures this guard, and its printers refer to the guard's spooler, so no such
    // printer may be used after the guard is gone.
    previous_ = installFactory([this] { return std::make_unique<MemoryPrinter>(spooler_); });
}

SpoolerGuard::~SpoolerGuard() {
    installFactory(std::move(previous_));
}

} // namespace rawprint

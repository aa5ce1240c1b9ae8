#pragma once
// Raw printer jobs: bytes handed to the printing system unchanged (a dot-matrix printer's text with
// its escape codes). A job opens a printer, starts one named document, writes and ends. The program
// prints through CUPS; tests install a sink that keeps the jobs in memory.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace rawprint {

class Printer {
public:
    virtual ~Printer() = default;
    // Opens the named printer; an empty name is the system's default. False with error() set.
    virtual bool open(const QString& name) = 0;
    virtual bool startDocument(const QString& documentName) = 0;
    virtual bool write(const QByteArray& bytes) = 0;
    // Ends the document and hands the job to the spooler.
    virtual bool endDocument() = 0;
    // The printing system's number of the last error (0 when none).
    virtual int error() const = 0;
};

// A new printer of the installed kind: CUPS unless a test installed another.
std::unique_ptr<Printer> createPrinter();
using PrinterFactory = std::function<std::unique_ptr<Printer>()>;
// Installs a factory and returns the one it replaces (empty: CUPS).
PrinterFactory installFactory(PrinterFactory factory);

// The tests' sink: printers that exist by name ("" for a default when one is set), jobs kept whole.
class MemorySpooler {
public:
    struct Job {
        QString printer;
        QString documentName;
        QByteArray bytes;
        bool ended = false;
    };
    QStringList printers;   // names that open
    QString defaultPrinter; // what an empty name opens; none when empty
    int openError = 1030;   // the error number of a printer that does not open
    std::vector<Job> jobs;
};

// Installs printers over the spooler for its lifetime, and puts the previous factory back.
class SpoolerGuard {
public:
    SpoolerGuard();
    ~SpoolerGuard();
    SpoolerGuard(const SpoolerGuard&) = delete;
    SpoolerGuard& operator=(const SpoolerGuard&) = delete;
    MemorySpooler* operator->() { return &spooler_; }
    MemorySpooler& get() { return spooler_; }

private:
    MemorySpooler spooler_;
    PrinterFactory previous_;
};

} // namespace rawprint

#pragma once
#include "books/dunning.h"

#include <QList>
#include <QString>

namespace velmo {

class PrintTargets;
class TdmAllData;
class TfrmQReps;

// What became of one letter of a run.
struct DunningOutcome
{
    DunningLetter letter;
    QString file;     // the PDF written or mailed
    bool done = false;  // produced (and recorded when asked)
    QString error;

    // "DRB: 1. Mahnung als PDF geschrieben und eingetragen" or the reason it was not.
    QString line() const;
};

// Produces the letters of a dunning run, one per customer, and records each letter as soon as it is
// produced; a letter that is not produced is not recorded, and one that cannot be recorded is not produced
// (no file takes its name) as far as the way it goes out allows.
class DunningOutput
{
public:
    DunningOutput(TdmAllData &data, TfrmQReps &reports, DunningRun &run);

    // One PDF per letter into `folder` (named by dunningFileName()); with `record` the letter is recorded
    // before its finished file takes its name, so a failed recording leaves no file.
    QList<DunningOutcome> writePdfs(const QList<DunningLetter> &letters, const QString &folder, bool record = true);
    // Prints each letter; recorded once the printer took it.
    QList<DunningOutcome> print(const QList<DunningLetter> &letters, PrintTargets &targets);
    // Mails each letter as a PDF to the addresses of the customer's e-mail field with the laboratory's mail
    // settings; recorded once the mail went out. Throws std::runtime_error when the mail settings are
    // incomplete (nothing is sent then).
    QList<DunningOutcome> mail(const QList<DunningLetter> &letters, const QString &cipherKey, const QString &caFile);

private:
    TdmAllData &m_data;
    TfrmQReps &m_reports;
    DunningRun &m_run;
};

}

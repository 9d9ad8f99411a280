// The recall search of the command line: velmodental --trace-batch / --trace-patient (see admincommands.h).
#include "books/batchtrace.h"
#include "data/datamodule.h"
#include "data/fb/error.h"
#include "reports/printing.h"
#include "reports/tfrmqreps.h"
#include "shell/admincommands.h"

namespace velmo {

int AdminCommands::traceBatch(bool byPatient, const QStringList &arguments)
{
    const QString usage = byPatient ? QStringLiteral("Aufruf: velmodental --trace-patient PATIENT [--pdf DATEI]")
                                    : QStringLiteral("Aufruf: velmodental --trace-batch CHARGE [--material NR] [--pdf DATEI]");
    QString wanted, material, pdf;
    bool wrongUse = false;
    // Parsing stops at the first unusable argument: a second plain word, an unknown option,
    // --material with --trace-patient, or any option given as the last argument with no value.
    for (int i = 0; i < arguments.size() && !wrongUse; ++i) {
        const QString &argument = arguments.at(i);
        const bool hasValue = i + 1 < arguments.size();
        if (argument == QLatin1String("--material") && !byPatient && hasValue)
            material = arguments.at(++i);
        else if (argument == QLatin1String("--pdf") && hasValue)
            pdf = arguments.at(++i);
        else if (!argument.startsWith(QLatin1String("--")) && wanted.isEmpty())
            wanted = argument.trimmed();
        else
            wrongUse = true;
    }
    // Also catches a --pdf that was given an empty value, or one taken as the value of --material,
    // since pdf stays empty in both cases.
    if (wrongUse || wanted.isEmpty() || (arguments.contains(QStringLiteral("--pdf")) && pdf.isEmpty())) {
        m_err << usage << Qt::endl;
        // Exit code 2 means the command was used wrongly; 1 means no result or an error; 0 means
        // success.
        return 2;
    }
    try {
        TdmAllData data(m_paths, m_cipherKey);
        data.connect();
        BatchTrace trace(data);
        const QList<BatchUse> uses = byPatient ? trace.ofPatient(wanted) : trace.usesOf(wanted, material);
        if (uses.isEmpty()) {
            printError(byPatient ? QStringLiteral("Für den Patienten \"%1\" ist keine Charge verzeichnet.").arg(wanted)
                                 : QStringLiteral("Die Charge \"%1\" ist in keinem Beleg verzeichnet.").arg(wanted));
            return 1;
        }
        // Without --pdf the uses are written to standard output as CSV, and nothing is rendered.
        if (pdf.isEmpty()) {
            m_out << batchUsesCsv(uses);
            m_out.flush();
            return 0;
        }
        TfrmQReps reports(data);
        reports.SetMarginsFromOptions();
        // Two heading lines: for batch A17 with material 3 they are "Chargenrückverfolgung" and
        // "Charge: A17, Material: 3"; without --material the second line ends after the batch.
        const QStringList heading{QStringLiteral("Chargenrückverfolgung"),
                                  byPatient ? QStringLiteral("Patient: ") + wanted
                                            : QStringLiteral("Charge: ") + wanted
                                                  + (material.isEmpty() ? QString() : QStringLiteral(", Material: ") + material)};
        writePdfFile(reports.batchTraceReport(heading, uses), pdf);
        m_out << "PDF geschrieben: " << pdf << Qt::endl;
        return 0;
    } catch (const ReportError &e) {
        printError(e.message());
    } catch (const fb::Error &e) {
        printError(e.message());
    } catch (const std::exception &e) {
        printError(QString::fromUtf8(e.what()));
    }
    // Reached only after one of the handlers above has printed its message.
    return 1;
}

}

/*
 * Runs the batch recall dialog. The user chooses a search by batch, optionally narrowed to one
 * material, or a search by patient. search() asks BatchTrace for the matching uses and keeps them
 * in m_found, and showFound() copies that list into the grid. m_found is the state that the grid,
 * the print and the CSV export share, so printing and saving work on the last search's result and
 * not on the grid's cells. Both actions are enabled only while that list has entries.
 */
#include "reports/ui/batchtracewindow.h"
#include "common/messages.h"
#include "common/runvalues.h"
#include "reports/tfrmqreps.h"
#include "reports/ui/reportwindows.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QTableWidget>
#include <QVBoxLayout>

namespace velmo {

TfrmChargenRueckverfolgung::TfrmChargenRueckverfolgung(TdmAllData &data, QWidget *parent) : QDialog(parent), m_data(data)
{
    setObjectName(QStringLiteral("frmChargenRueckverfolgung"));
    setWindowTitle(QStringLiteral("Chargenrückverfolgung"));

    m_byBatch = new QRadioButton(QStringLiteral("Nach &Charge"), this);
    m_byBatch->setObjectName(QStringLiteral("rbCharge"));
    m_byBatch->setChecked(true);
    m_byPatient = new QRadioButton(QStringLiteral("Nach &Patient"), this);
    m_byPatient->setObjectName(QStringLiteral("rbPatient"));
    m_charge = new QLineEdit(this);
    m_charge->setObjectName(QStringLiteral("efCharge"));
    m_material = new QLineEdit(this);
    m_material->setObjectName(QStringLiteral("efMaterial"));
    m_material->setPlaceholderText(QStringLiteral("alle Materialien"));
    m_patient = new QLineEdit(this);
    m_patient->setObjectName(QStringLiteral("efPatient"));
    m_patient->setPlaceholderText(QStringLiteral("Name oder Patienten-Nr."));
    m_patient->setEnabled(false);
    // The two search modes exclude each other: only the fields of the checked mode can be typed
    // in. The initial state set above (batch checked, patient field disabled) matches what this
    // handler sets, because it is connected only after that initial check.
    connect(m_byPatient, &QRadioButton::toggled, this, [this](bool byPatient) {
        m_patient->setEnabled(byPatient);
        m_charge->setEnabled(!byPatient);
        m_material->setEnabled(!byPatient);
    });

    auto *searchButton = new QPushButton(QStringLiteral("&Suchen"), this);
    searchButton->setObjectName(QStringLiteral("btnSuchen"));
    // As the default button, it is pressed by Enter in any of the fields.
    searchButton->setDefault(true);
    connect(searchButton, &QPushButton::clicked, this, &TfrmChargenRueckverfolgung::search);

    auto *form = new QFormLayout;
    form->addRow(m_byBatch);
    form->addRow(QStringLiteral("Charge:"), m_charge);
    form->addRow(QStringLiteral("Material-Nr.:"), m_material);
    form->addRow(m_byPatient);
    form->addRow(QStringLiteral("Patient:"), m_patient);

    // Nine columns, one for each cell that showFound() builds per hit. The order of the labels
    // here must follow that list.
    m_grid = new QTableWidget(0, 9, this);
    m_grid->setObjectName(QStringLiteral("gridTreffer"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Beleg"), QStringLiteral("Art"), QStringLiteral("Datum"),
                                       QStringLiteral("Patient"), QStringLiteral("Patienten-Nr."),
                                       QStringLiteral("Zahnarzt"), QStringLiteral("Material"), QStringLiteral("Charge"),
                                       QStringLiteral("Menge")});
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);

    m_print = new QPushButton(QStringLiteral("&Drucken"), this);
    m_print->setObjectName(QStringLiteral("btnDrucken"));
    connect(m_print, &QPushButton::clicked, this, &TfrmChargenRueckverfolgung::print);
    m_csv = new QPushButton(QStringLiteral("CSV s&peichern..."), this);
    m_csv->setObjectName(QStringLiteral("btnCsv"));
    connect(m_csv, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("CSV speichern"),
                                                          QStringLiteral("chargen.csv"),
                                                          QStringLiteral("CSV-Dateien (*.csv)"));
        if (!file.isEmpty())
            saveCsv(file);
    });
    auto *close = new QPushButton(QStringLiteral("Schließen"), this);
    close->setObjectName(QStringLiteral("btnSchliessen"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto *top = new QHBoxLayout;
    top->addLayout(form, 1);
    top->addWidget(searchButton, 0, Qt::AlignBottom);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_print);
    buttons->addWidget(m_csv);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(900, 520);
    // With m_found still empty, this leaves the grid without rows and disables Drucken and CSV
    // until a search finds something.
    showFound();
}

void TfrmChargenRueckverfolgung::search()
{
    try {
        BatchTrace trace(m_data);
        // The patient mode ignores the batch and material fields, and the batch mode ignores the
        // patient field. The texts are passed as typed, without trimming.
        m_found = m_byPatient->isChecked() ? trace.ofPatient(m_patient->text())
                                           : trace.usesOf(m_charge->text(), m_material->text());
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
        m_found.clear();
    }
    showFound();
    if (m_found.isEmpty())
        showInformation(QStringLiteral("Keine Belege gefunden."));
}

QStringList TfrmChargenRueckverfolgung::heading() const
{
    if (m_byPatient->isChecked())
        return {QStringLiteral("Chargenrückverfolgung"), QStringLiteral("Patient: ") + m_patient->text().trimmed()};
    // Example: batch "A12" with material "4711" gives the lines "Chargenrückverfolgung" and
    // "Charge: A12, Material: 4711". With the material empty, the second line is only "Charge:
    // A12".
    const QString material = m_material->text().trimmed();
    return {QStringLiteral("Chargenrückverfolgung"),
            QStringLiteral("Charge: ") + m_charge->text().trimmed()
                + (material.isEmpty() ? QString() : QStringLiteral(", Material: ") + material)};
}

void TfrmChargenRueckverfolgung::showFound()
{
    // The grid is rebuilt on each call. setRowCount drops the rows beyond the new count, and
    // setItem replaces the items of the rows that are kept.
    m_grid->setRowCount(int(m_found.size()));
    for (int row = 0; row < m_found.size(); ++row) {
        const BatchUse &u = m_found.at(row);
        // Material number and name are joined by a space and trimmed, so a hit without a number
        // shows only the name. The quantity gets two decimals in the user's locale.
        const QStringList cells{u.number,
                                u.kind,
                                QLocale().toString(u.datum, run().shortDateFormat),
                                u.patient,
                                u.patientenNr,
                                u.zahnarzt,
                                (u.materialNr + QLatin1Char(' ') + u.material).trimmed(),
                                u.charge,
                                QLocale().toString(u.menge, 'f', 2)};
        for (int column = 0; column < cells.size(); ++column) {
            auto *item = new QTableWidgetItem(cells.at(column));
            // Only the last column, the quantity, is right-aligned so that its decimals line up.
            if (column == cells.size() - 1)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_grid->setItem(row, column, item);
        }
    }
    m_grid->resizeColumnsToContents();
    m_print->setEnabled(!m_found.isEmpty());
    m_csv->setEnabled(!m_found.isEmpty());
}

void TfrmChargenRueckverfolgung::print()
{
    try {
        // A report engine is made for each print. The preview window and printers must be
        // installed before showBatchTrace, and the margins come from the options. Mode 1 opens the
        // preview, from which the user can still print.
        TfrmQReps reports(m_data);
        installReportWindows(reports);
        reports.SetMarginsFromOptions();
        reports.showBatchTrace(heading(), m_found, 1);
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
    }
}

bool TfrmChargenRueckverfolgung::saveCsv(const QString &file)
{
    // QSaveFile writes into a temporary file and replaces the target only on commit(). A failure
    // at any step therefore leaves an existing file untouched, and the first failing step ends the
    // chain.
    QSaveFile out(file);
    // With the byte order mark a spreadsheet reads the umlauts as they are.
    if (!out.open(QIODevice::WriteOnly) || out.write("\xEF\xBB\xBF") < 0
        || out.write(batchUsesCsv(m_found).toUtf8()) < 0 || !out.commit()) {
        showError(QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden.").arg(file));
        return false;
    }
    return true;
}

void openBatchTrace(QWidget *owner, TdmAllData &data)
{
    // Modal: exec() returns when the dialog is closed, and the dialog with its hits lives only for
    // that call.
    TfrmChargenRueckverfolgung window(data, owner);
    window.exec();
}

}

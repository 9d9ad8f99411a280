/*
 * Builds the internal service page as a grid of a memo, buttons and two check-digit fields, and
 * wires each button to a small action. Enciphering and deciphering replace the memo's text using
 * the run's cipher key. The XML button asks the selectedInvoice callback for a number and shows
 * the export's result in the memo. "Zurück" only emits backRequested for the owner to handle.
 */
#include "shell/ui/internalpage.h"

#include "common/messages.h"
#include "common/runvalues.h"
#include "common/textcipher.h"
#include "exchange/pruefziffer.h"
#include "exchange/xmlinvoiceexport.h"
#include "maintenance/ui/sysdbedit.h"
#include "shell/login.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace velmo {

InternalPage::InternalPage(TdmAllData &data, std::function<QString()> selectedInvoice, QWidget *parent)
    : QWidget(parent), m_data(data), m_selectedInvoice(std::move(selectedInvoice)), m_memo(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("tabIntern"));
    auto *layout = new QGridLayout(this);
    m_memo->setObjectName(QStringLiteral("Memo1"));
    // The memo spans the whole first row across all four columns.
    layout->addWidget(m_memo, 0, 0, 1, 4);
    const auto button = [this](const QString &caption, const char *name) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    QPushButton *encipher = button(QStringLiteral("P -> C"), "btnPlainToCipher");
    QPushButton *decipher = button(QStringLiteral("C -> P"), "btnCipherToPlain");
    QPushButton *xmlFile = button(QStringLiteral("Zip file"), "btnZipFile");
    QPushButton *back = button(QStringLiteral("Zurück"), "btnZurueck");
    QPushButton *checkDigit = button(QStringLiteral("Prüfziffer"), "btnPruefziffer");
    QPushButton *dbEdit = button(QStringLiteral("DB edit"), "btnDBEdit");
    auto *checkInput = new QLineEdit(this);
    checkInput->setObjectName(QStringLiteral("edtPruef1"));
    auto *checkOutput = new QLineEdit(this);
    checkOutput->setObjectName(QStringLiteral("edtPruef2"));
    checkOutput->setReadOnly(true);
    layout->addWidget(encipher, 1, 0);
    layout->addWidget(decipher, 1, 1);
    layout->addWidget(xmlFile, 1, 2);
    layout->addWidget(back, 1, 3);
    layout->addWidget(checkInput, 2, 0);
    layout->addWidget(checkDigit, 2, 1);
    layout->addWidget(checkOutput, 2, 2);
    layout->addWidget(dbEdit, 2, 3);

    connect(checkDigit, &QPushButton::clicked, this,
            [checkInput, checkOutput] { checkOutput->setText(QString(CalcPruefZiffer(checkInput->text()))); });
    connect(xmlFile, &QPushButton::clicked, this, &InternalPage::writeXmlFile);
    connect(encipher, &QPushButton::clicked, this,
            [this] { m_memo->setPlainText(encipherText(run().cipherKey, m_memo->toPlainText())); });
    connect(decipher, &QPushButton::clicked, this,
            [this] { m_memo->setPlainText(decipherText(run().cipherKey, m_memo->toPlainText().trimmed())); });
    connect(back, &QPushButton::clicked, this, &InternalPage::backRequested);
    connect(dbEdit, &QPushButton::clicked, this, &InternalPage::openDatabaseEditor);
}

void InternalPage::openDatabaseEditor()
{
    // The page is only reached by the service account; the editor asks once more.
    if (run().userNr != 0 || run().userKrz != QLatin1String(Login::kServiceAccount))
        return;
    TfrmSysDBEdit editor(m_data, this);
    editor.exec();
}

void InternalPage::writeXmlFile()
{
    // An empty number, such as when no invoice is selected, does nothing.
    const QString nr = m_selectedInvoice();
    if (nr.isEmpty())
        return;
    try {
        const QString file = XmlInvoiceExport(m_data).CreateXML4Rechnung(nr);
        // An empty return is reported as no file written; otherwise the memo shows the returned
        // text.
        m_memo->setPlainText(file.isEmpty() ? QStringLiteral("Keine Datei geschrieben.") : file);
    } catch (const std::exception &e) {
        // Any std::exception from the export is shown as an error message, and the memo keeps its
        // previous text.
        showError(QString::fromUtf8(e.what()));
    }
}

}

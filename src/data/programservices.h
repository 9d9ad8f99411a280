#pragma once
#include "data/documentselection.h"
#include "data/listreports.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QWidget;

namespace velmo {

class TdmAllData;
class ReportDocument;

// The report a document's print item prints.
struct ReportChoice {
    bool composite = false;
    int kind = 0;
    bool marksPrinted = false;    // the document itself, not one of its papers: it is marked printed
    bool asksBeforeReprint = false;  // the editor asks before printing a printed document again

    bool operator==(const ReportChoice &) const = default;
};

// What prints document reports.
class DocumentReports
{
public:
    virtual ~DocumentReports() = default;
    // Shows the preview or prints, as the option PrintPreview says. True when the documents left the
    // house: printed, or saved as a PDF from the preview. Failures are shown to the user.
    virtual bool print(const ReportChoice &report, const DocumentSelection &documents) = 0;
};

// The revenue windows and lists that the customer and technician windows' print menus start.
enum class RevenueReportCommand { CustomerChart, CustomerPeriodList, CustomerYearList, TechnicianYearList };

// What the windows of one subsystem use from subsystems above it: printing (documents, lists, the calendar),
// mailing invoices, the revenue reports, the material window the document editor opens, and the payment
// figures the editor and the customer window show. The program builds it once at start and hands it to its
// data module; a test sets up only what it uses. A service not set up does nothing: its menu entry or button
// is not offered, or it prints nothing.
struct ProgramServices {
    std::shared_ptr<DocumentReports> documentReports;
    std::shared_ptr<ListReports> listReports;
    // Mails invoices to their customers as PDFs ("Per E-Mail senden" of the editor).
    std::function<void(const QStringList &rechnungNrs, QWidget *parent)> invoiceMailer;
    std::function<void(QWidget *owner, RevenueReportCommand command)> revenueReports;
    // The calendar's prints: the report form's preview or printers. True when something was printed.
    std::function<bool(const ReportDocument &document)> calendarOutput;
    // The material window of the stock keeping, opened from the document editor's toolbar.
    std::function<void(QWidget *owner, TdmAllData &data)> materialWindow;
    // "bezahlt am …", "offen: …" of an invoice for the editor's status line.
    std::function<QString(const QString &rechnungNr)> invoicePaymentStatus;
    // The open amount of a customer for the customer window.
    std::function<QString(int kundenNr)> customerOpenAmount;

    // Prints a list as the option PrintPreview says; false (and nothing shown) when there is no list printing
    // or the list could not be made.
    bool printList(int kind, const ListArguments &arguments = {}) const;
    // Prints a list to the chosen output; nothing made or delivered without list printing.
    ListOutcome printListTo(int kind, const ListArguments &arguments, ListOutput output) const;
    // Prints a page of the calendar; false when nothing was printed.
    bool printCalendar(const ReportDocument &document) const;
};

}

#pragma once
#include "books/revenuestatistics.h"

#include <QDialog>
#include <functional>

class QButtonGroup;
class QChartView;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;

namespace velmo {

class TdmAllData;

// Prints the chart in front on paper in landscape. The program asks for the printer; tests record.
using ChartPrint = std::function<void(QChartView *chart)>;
// The program's chart print: the printer dialog, then the chart over the whole landscape page.
void printChartLandscape(QChartView *chart);

// The build the customer and the technician revenue windows share: the page "Auswahl" with short-name and
// day bounds and "Daten &aktualisieren", the bar chart on the page named by the currency symbol, the pie
// chart on "%", the running display of the totals, "&Drucken" for the chart in front, "Hilfe" and
// "Schließen". Page Up / Page Down turn the pages (with Ctrl: first / last); Ctrl+Q and Ctrl+X close.
class RevenueChartWindow : public QDialog
{
    Q_OBJECT
public:
    // Computes with the window's bounds, shows the totals and both charts and brings the chart page in front.
    // A failing computation is reported and leaves the charts and totals empty; false then.
    bool refresh();
    void printChart();
    void setChartPrint(ChartPrint print) { m_chartPrint = std::move(print); }

    // What the running display shows in turn.
    QStringList displayTexts() const { return m_displayTexts; }
    QTabWidget *pages() const { return m_pages; }

protected:
    RevenueChartWindow(TdmAllData &data, RevenueSubject subject, QWidget *parent);
    void keyPressEvent(QKeyEvent *event) override;

    RevenueFigures m_statistics;
    RevenueSubject m_subject;
    QLineEdit *m_von = nullptr;
    QLineEdit *m_bis = nullptr;
    QDateEdit *m_datumVon = nullptr;
    QDateEdit *m_datumBis = nullptr;
    QCheckBox *m_withoutRevenue = nullptr;  // customers only
    QPushButton *m_report = nullptr;        // customers only

    RevenueRange range() const;

private:
    // A bar of three values per customer or technician.
    struct ChartRow {
        QString label;
        double values[3];
    };
    QList<ChartRow> compute(Progress &progress);
    void showCharts(const QList<ChartRow> &rows);
    void showNextText();

    QTabWidget *m_pages = nullptr;
    QChartView *m_bars = nullptr;
    QChartView *m_pie = nullptr;
    QLabel *m_display = nullptr;
    QTimer *m_displayTimer = nullptr;
    QStringList m_displayTexts;
    int m_shownText = 0;
    ChartPrint m_chartPrint;
};

// "Kundenumsätze": services, material and total per customer of a period; "Als Bericht" prints the list.
class TfrmKundenumsaetze : public RevenueChartWindow
{
    Q_OBJECT
public:
    TfrmKundenumsaetze(TdmAllData &data, RevenueReportPrint print, QWidget *parent = nullptr);
    void printReport();

private:
    RevenueReportPrint m_print;
};

// "Technikerumsätze": invoiced, complained and goodwill revenue per technician of a period. Its figures are
// removed when the window closes.
class TfrmTechnikerumsaetze : public RevenueChartWindow
{
    Q_OBJECT
public:
    explicit TfrmTechnikerumsaetze(TdmAllData &data, QWidget *parent = nullptr);
    void done(int result) override;
};

// "Umsatzstatistik": which services, their number range and period, the order, and the report's options;
// "&Ausführen" prints the services statistics.
class TfrmUmsatzstatistik : public QDialog
{
    Q_OBJECT
public:
    TfrmUmsatzstatistik(RevenueReportPrint print, QWidget *parent = nullptr);
    // The choices as they stand.
    ServiceRevenueRequest request() const;
    void execute();

private:
    void updateEnabled();

    RevenueReportPrint m_print;
    QButtonGroup *m_selection = nullptr;
    QLineEdit *m_bebVon = nullptr;
    QLineEdit *m_bebBis = nullptr;
    QDateEdit *m_datumVon = nullptr;
    QDateEdit *m_datumBis = nullptr;
    QButtonGroup *m_order = nullptr;
    QCheckBox *m_ascending = nullptr;
    QCheckBox *m_groups = nullptr;
    QCheckBox *m_highlight = nullptr;
};

// The windows, opened modally; the customer and technician windows compute at once.
void openCustomerRevenue(QWidget *owner, TdmAllData &data, RevenueReportPrint print);
void openTechnicianRevenue(QWidget *owner, TdmAllData &data);
void openRevenueStatistics(QWidget *owner, RevenueReportPrint print);

// The lists behind a range dialog ("Kundenumsatz" or "Technikerumsatz", preset with the current month or,
// for the annual lists, the current year): the computation behind the progress window, then the report
// (24 or 26, or 19). Cancelling the dialog, or a failing computation, prints nothing.
void printPeriodRevenue(QWidget *owner, TdmAllData &data, RevenueSubject subject, const RevenueReportPrint &print);
void printYearRevenue(QWidget *owner, TdmAllData &data, RevenueSubject subject, const RevenueReportPrint &print);

}

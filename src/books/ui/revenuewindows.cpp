/*
 * Builds the revenue windows. RevenueChartWindow computes figures through RevenueFigures behind a
 * progress window, turns them into rows of three values per customer or technician, and draws a
 * bar chart and a pie chart from those rows. While figures are shown, a timer rotates the totals'
 * texts in a display every two seconds. The customer window adds a report print, and the
 * technician window clears its figures when it closes. The services statistics dialog gathers its
 * choices into a ServiceRevenueRequest for the print callback. The free functions either open a
 * window modally or ask for a range, compute, then print, and show any exception a print callback
 * throws.
 */
#include "books/ui/revenuewindows.h"
#include "common/messages.h"
#include "common/runvalues.h"
#include "data/reportkinds.h"
#include "widgets/dialogparts.h"
#include "widgets/help.h"
#include "widgets/progresswindow.h"
#include "widgets/windowutils.h"
#include "documents/ui/rangedialogs.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTabWidget>
#include <QTimer>
#include <QValueAxis>
#include <QVBoxLayout>

namespace velmo {

namespace {

// Radio buttons for the choices of an enum, one below the other in `box`, in a button group whose ids are the
// values; `checked` starts checked.
template <typename Value>
QButtonGroup *newChoiceGroup(QGroupBox *box, QObject *owner, const QList<std::pair<Value, QString>> &choices,
                             Value checked)
{
    // The group belongs to `owner`, not to `box`. Each button's id is int(value), so checkedId()
    // casts straight back to the enum. Because the group is exclusive, exactly one choice stays
    // checked from the start.
    auto *group = new QButtonGroup(owner);
    auto *layout = new QVBoxLayout(box);
    for (const auto &[value, caption] : choices) {
        auto *radio = new QRadioButton(caption, box);
        group->addButton(radio, int(value));
        layout->addWidget(radio);
    }
    // `checked` must be one of the values in `choices`, because button() looks it up by that id.
    group->button(int(checked))->setChecked(true);
    return group;
}

QDate today()
{
    // The day comes from run() rather than the system clock, so the month and year presets follow
    // the program's current day.
    return run().currentDay();
}

QLineEdit *newEdit(QWidget *parent, const QString &name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

QPushButton *newButton(QWidget *parent, const QString &name, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // No button becomes the default when it has focus, so Return is handled by keyPressEvent
    // instead of pressing whichever button was last focused.
    button->setAutoDefault(false);
    return button;
}

// Short names as chart categories: a category axis needs each once.
QStringList uniqueLabels(const QStringList &labels)
{
    // Each label keeps its position, so index i of the result still belongs to row i. For example,
    // ["AB", "AB", "AB", ""] gives ["AB", "AB (2)", "AB (3)", "?"].
    QStringList result;
    QSet<QString> seen;
    for (const QString &label : labels) {
        QString shown = label.isEmpty() ? QStringLiteral("?") : label;
        // The loop counts on past any suffix that is already taken. For example, if a real label
        // is "AB (2)", a second "AB" becomes "AB (3)".
        for (int n = 2; seen.contains(shown); ++n)
            shown = label + QStringLiteral(" (%1)").arg(n);
        seen.insert(shown);
        result << shown;
    }
    return result;
}

void replaceChart(QChartView *view, QChart *chart)
{
    chart->setLocalizeNumbers(true);  // axis amounts as the lab reads them: "188,25"
    // setChart hands the previous chart back to the caller without deleting it. It is deleted here
    // so that each refresh does not leave one chart behind.
    QChart *old = view->chart();
    view->setChart(chart);
    delete old;
}

}

void printChartLandscape(QChartView *chart)
{
    // HighResolution uses the printer's own resolution, so the chart is rendered sharply and is
    // not scaled up from screen pixels.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, chart->window());
    if (dialog.exec() != QDialog::Accepted)
        return;
    QPainter painter;
    // Cancelling the printer dialog returns silently. Only a printer that cannot be opened is
    // reported.
    if (!painter.begin(&printer)) {
        showError(QStringLiteral("Der Drucker konnte nicht geöffnet werden."));
        return;
    }
    // The painter's origin lies at the printable area, so the target starts at 0,0 and spans that
    // area's size in device pixels. The visible viewport is scaled onto it.
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    chart->render(&painter, QRectF(0, 0, page.width(), page.height()), chart->viewport()->rect());
    painter.end();
}

// ----- the chart windows -----

RevenueChartWindow::RevenueChartWindow(TdmAllData &data, RevenueSubject subject, QWidget *parent)
    : QDialog(parent), m_statistics(data), m_subject(subject), m_chartPrint(printChartLandscape)
{
    // The subject decides the captions and the object names, such as "KundeVon" or "TechnikerVon".
    // It also decides whether the checkbox and the "Als Bericht" button exist at all.
    const bool customers = subject == RevenueSubject::Customers;
    const QString who = customers ? QStringLiteral("Kunde") : QStringLiteral("Techniker");
    setWindowTitle(customers ? QStringLiteral("Kundenumsätze") : QStringLiteral("Technikerumsätze"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    applyStandardSize(this);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pcUmsatz"));

    auto *selection = new QWidget(m_pages);
    selection->setObjectName(QStringLiteral("tsAuswahl"));
    auto *names = new QGroupBox(customers ? QStringLiteral("Kunden") : QStringLiteral("Techniker"), selection);
    m_von = newEdit(names, who + QStringLiteral("Von"));
    m_bis = newEdit(names, who + QStringLiteral("Bis"));
    auto *namesLayout = new QFormLayout(names);
    namesLayout->addRow(QStringLiteral("von:"), m_von);
    namesLayout->addRow(QStringLiteral("bis:"), m_bis);
    if (customers) {
        m_withoutRevenue = new QCheckBox(QStringLiteral("Kunden ohne Umsatz nicht anzeigen"), names);
        m_withoutRevenue->setObjectName(QStringLiteral("cbKundenOhneUmsatz"));
        namesLayout->addRow(m_withoutRevenue);
    }
    auto *days = new QGroupBox(QStringLiteral("Datum"), selection);
    // The day bounds start as the current month. The short-name bounds start empty.
    const RevenueRange month = RevenueRange::monthOf(today());
    m_datumVon = newDateEdit(days, QStringLiteral("DatumVon"), month.from);
    m_datumBis = newDateEdit(days, QStringLiteral("DatumBis"), month.to);
    auto *daysLayout = new QFormLayout(days);
    daysLayout->addRow(QStringLiteral("von:"), m_datumVon);
    daysLayout->addRow(QStringLiteral("bis:"), m_datumBis);
    QPushButton *update = newButton(selection, QStringLiteral("btnAktualisieren"), QStringLiteral("Daten &aktualisieren"));
    // A lambda is used because refresh() returns a bool that the button does not need.
    connect(update, &QPushButton::clicked, this, [this] { refresh(); });
    auto *selectionLayout = new QVBoxLayout(selection);
    selectionLayout->addWidget(names);
    selectionLayout->addWidget(days);
    selectionLayout->addWidget(update, 0, Qt::AlignLeft);
    selectionLayout->addStretch(1);

    m_bars = new QChartView(m_pages);
    m_bars->setObjectName(QStringLiteral("dbcDMark"));
    m_bars->setRenderHint(QPainter::Antialiasing);
    m_pie = new QChartView(m_pages);
    m_pie->setObjectName(QStringLiteral("dbcProzent"));
    m_pie->setRenderHint(QPainter::Antialiasing);
    m_pages->addTab(selection, QStringLiteral("Auswahl"));
    // The bar chart's tab is captioned with the locale's currency symbol. This matches the bar
    // chart's title.
    m_pages->addTab(m_bars, QLocale().currencySymbol());
    m_pages->addTab(m_pie, QStringLiteral("%"));

    m_display = new QLabel(this);
    m_display->setObjectName(QStringLiteral("LCDDisplay"));
    QFont big = m_display->font();
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    m_display->setFont(big);
    m_display->setStyleSheet(QStringLiteral("QLabel { background: black; color: #33ff33; padding: 4px; }"));
    m_display->setAlignment(Qt::AlignCenter);
    m_displayTimer = new QTimer(this);
    m_displayTimer->setObjectName(QStringLiteral("DisplayTimer"));
    // The timer only runs after refresh() has produced texts. Each tick advances the display by
    // one text.
    m_displayTimer->setInterval(2000);
    connect(m_displayTimer, &QTimer::timeout, this, &RevenueChartWindow::showNextText);

    auto *buttons = new QHBoxLayout;
    QPushButton *print = newButton(this, QStringLiteral("btnDrucken"), QStringLiteral("&Drucken"));
    connect(print, &QPushButton::clicked, this, &RevenueChartWindow::printChart);
    buttons->addWidget(print);
    if (customers) {
        m_report = newButton(this, QStringLiteral("btnAlsBericht"), QStringLiteral("Als Bericht"));
        buttons->addWidget(m_report);
    }
    buttons->addStretch(1);
    QPushButton *help = newButton(this, QStringLiteral("btnHilfe"), QStringLiteral("Hilfe"));
    const QString topic = customers ? QStringLiteral("velmodental.chm::/html/kundenumsaetze.html")
                                    : QStringLiteral("velmodental.chm::/html/technikerumsaetze.html");
    connect(help, &QPushButton::clicked, this, [topic] { showHelpTopic(topic); });
    buttons->addWidget(help);
    QPushButton *close = newButton(this, QStringLiteral("btnSchliessen"), QStringLiteral("Schließen"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_display);
    layout->addWidget(m_pages, 1);
    layout->addLayout(buttons);
    // Empty charts give both views a titled chart before the first refresh. They also give
    // replaceChart an old chart to delete.
    showCharts({});
}

RevenueRange RevenueChartWindow::range() const
{
    return {m_von->text().trimmed(), m_bis->text().trimmed(), m_datumVon->date(), m_datumBis->date()};
}

// This runs inside runWithProgress. Besides returning the rows, it also refills m_displayTexts.
QList<RevenueChartWindow::ChartRow> RevenueChartWindow::compute(Progress &progress)
{
    QList<ChartRow> rows;
    if (m_subject == RevenueSubject::Customers) {
        m_statistics.computePeriod(RevenueSubject::Customers, range(), progress);
        // m_withoutRevenue only exists for customers, so it is read only in this branch.
        if (m_withoutRevenue->isChecked())
            m_statistics.removeWithoutRevenue();
        for (const PeriodRevenue &r : m_statistics.periodRevenue())
            rows.append({r.krz, {r.total, r.material, r.services}});
        m_displayTexts = RevenueFigures::periodDisplayTexts(m_statistics.periodSums());
    } else {
        m_statistics.computeTechnicianChart(range(), progress);
        for (const TechnicianRevenue &r : m_statistics.technicianRevenue())
            rows.append({r.krz, {r.total, r.complaints, r.goodwill}});
        m_displayTexts = RevenueFigures::technicianDisplayTexts(m_statistics.technicianSums());
    }
    return rows;
}

bool RevenueChartWindow::refresh()
{
    // Stopping the timer and clearing the texts first keeps the old totals from rotating while the
    // new figures are computed.
    m_displayTimer->stop();
    m_displayTexts.clear();
    QList<ChartRow> rows;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const bool done = runWithProgress(this, RevenueFigures::periodProgressText(m_subject),
                                      [&](Progress &progress) { rows = compute(progress); });
    // The cursor is restored whether or not the computation finished.
    QGuiApplication::restoreOverrideCursor();
    if (!done) {
        // Figures of a computation that failed are not shown.
        rows.clear();
        // compute() may have set the texts before it stopped, so they are cleared again here.
        m_displayTexts.clear();
    }
    showCharts(rows);
    m_shownText = 0;
    // With no texts, value(0) yields an empty string, which blanks the display.
    m_display->setText(m_displayTexts.value(0));
    if (!m_displayTexts.isEmpty())
        m_displayTimer->start();
    // Page 1 is the bar chart, page 0 is the selection and page 2 is the pie chart.
    m_pages->setCurrentIndex(1);
    return done;
}

void RevenueChartWindow::showNextText()
{
    if (m_displayTexts.isEmpty())
        return;
    // The index wraps around. With three texts it cycles 0, 1, 2, 0.
    m_shownText = (m_shownText + 1) % int(m_displayTexts.size());
    m_display->setText(m_displayTexts.at(m_shownText));
}

void RevenueChartWindow::showCharts(const QList<ChartRow> &rows)
{
    const bool customers = m_subject == RevenueSubject::Customers;
    const QString symbol = QLocale().currencySymbol();
    // Both lists have three names, one for each of ChartRow's three values.
    const QStringList series = customers ? QStringList{QStringLiteral("Gesamt"), QStringLiteral("Material"), QStringLiteral("Leistung")}
                                         : QStringList{QStringLiteral("Gesamt"), QStringLiteral("Reklamation"), QStringLiteral("Kulanz")};
    QStringList labels;
    for (const ChartRow &row : rows)
        labels << row.label;
    labels = uniqueLabels(labels);

    auto *bars = new QChart;
    bars->setTitle((customers ? QStringLiteral("Kundenumsätze in ") : QStringLiteral("Technikerumsätze in ")) + symbol);
    auto *barSeries = new QBarSeries(bars);
    // Each of the three bar sets takes value i from every row, so every row gets three bars next
    // to each other.
    for (int i = 0; i < 3; ++i) {
        auto *set = new QBarSet(series.at(i), barSeries);
        for (const ChartRow &row : rows)
            *set << row.values[i];
        barSeries->append(set);
    }
    bars->addSeries(barSeries);
    auto *categories = new QBarCategoryAxis(bars);
    categories->append(labels);
    categories->setTitleText(customers ? QStringLiteral("Kunde") : QStringLiteral("Techniker"));
    bars->addAxis(categories, Qt::AlignBottom);
    barSeries->attachAxis(categories);
    auto *amounts = new QValueAxis(bars);
    amounts->setTitleText(QStringLiteral("Umsatz"));
    // Combined with localized numbers, "%.2f" shows axis amounts such as "188,25".
    amounts->setLabelFormat(QStringLiteral("%.2f"));
    bars->addAxis(amounts, Qt::AlignLeft);
    barSeries->attachAxis(amounts);
    replaceChart(m_bars, bars);

    auto *pie = new QChart;
    pie->setTitle(customers ? QStringLiteral("Kundenumsätze in %") : QStringLiteral("Technikerumsätze in %"));
    auto *pieSeries = new QPieSeries(pie);
    pieSeries->setName(customers ? QStringLiteral("UmsatzInProzent") : QStringLiteral("Gesamt"));
    // Only positive totals are summed. A slice is only made for a positive total, so whole is
    // above zero whenever it is divided by.
    double whole = 0;
    for (const ChartRow &row : rows)
        whole += qMax(0.0, row.values[0]);
    // A share of the total revenue: only positive totals have one.
    for (int i = 0; i < rows.size(); ++i) {
        // For example, totals 300, 100 and -50 give whole = 400. The slices become "A 75,0 %" and
        // "B 25,0 %", and the negative row has no slice.
        if (rows.at(i).values[0] <= 0)
            continue;
        QPieSlice *slice = pieSeries->append(labels.at(i), rows.at(i).values[0]);
        slice->setLabel(QStringLiteral("%1 %2 %").arg(labels.at(i), QLocale().toString(100.0 * rows.at(i).values[0] / whole, 'f', 1)));
        slice->setLabelVisible(true);
    }
    pie->addSeries(pieSeries);
    replaceChart(m_pie, pie);
}

void RevenueChartWindow::printChart()
{
    // The pie chart is printed only when its page is in front. On the selection page and on the
    // bar page, the bar chart is printed.
    QChartView *chart = m_pages->currentWidget() == m_pie ? m_pie : m_bars;
    // m_chartPrint may have been replaced through setChartPrint or left empty, and then nothing is
    // printed.
    if (m_chartPrint)
        m_chartPrint(chart);
}

void RevenueChartWindow::keyPressEvent(QKeyEvent *event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const int last = m_pages->count() - 1;
    switch (event->key()) {
    case Qt::Key_PageUp:
        // Without Ctrl, the page index is kept between 0 and the last page, so pressing PageUp on
        // the first page stays there.
        m_pages->setCurrentIndex(ctrl ? 0 : qMax(0, m_pages->currentIndex() - 1));
        return;
    case Qt::Key_PageDown:
        m_pages->setCurrentIndex(ctrl ? last : qMin(last, m_pages->currentIndex() + 1));
        return;
    case Qt::Key_Q:
    case Qt::Key_X:
        // Without Ctrl, Q and X fall through to QDialog's own handling.
        if (ctrl) {
            reject();
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // On the selection page, Return clicks the focused button or moves focus to the next
        // field. It is not left to QDialog's own Return handling. On the chart pages it falls
        // through to QDialog.
        if (m_pages->currentIndex() == 0) {
            if (auto *button = qobject_cast<QPushButton *>(focusWidget()))
                button->click();
            else
                focusNextChild();
            return;
        }
        break;
    default:
        break;
    }
    QDialog::keyPressEvent(event);
}

TfrmKundenumsaetze::TfrmKundenumsaetze(TdmAllData &data, RevenueReportPrint print, QWidget *parent)
    : RevenueChartWindow(data, RevenueSubject::Customers, parent), m_print(std::move(print))
{
    setObjectName(QStringLiteral("frmKundenumsaetze"));
    // m_report exists because this window is always built for customers.
    connect(m_report, &QPushButton::clicked, this, &TfrmKundenumsaetze::printReport);
}

// Only the day bounds and the subject are passed. The short-name bounds of the page are not part
// of the report's arguments.
void TfrmKundenumsaetze::printReport()
{
    if (!m_print)
        return;
    RevenueReportArguments arguments;
    arguments.from = m_datumVon->date();
    arguments.to = m_datumBis->date();
    arguments.subject = RevenueSubject::Customers;
    try {
        // An exception from the print callback is shown to the user and goes no further.
        m_print(reportkind::UmsatzKunden, arguments);
    } catch (const std::exception &e) {
        showDatabaseError(e);
    }
}

TfrmTechnikerumsaetze::TfrmTechnikerumsaetze(TdmAllData &data, QWidget *parent)
    : RevenueChartWindow(data, RevenueSubject::Technicians, parent)
{
    setObjectName(QStringLiteral("frmTechnikerumsaetze"));
}

// done() runs for every way of closing: "Schließen", Ctrl+Q, Ctrl+X and accept. The technician
// figures are therefore cleared each time.
void TfrmTechnikerumsaetze::done(int result)
{
    try {
        m_statistics.clearTechnicianChart();
    } catch (const std::exception &e) {
        // A failure while clearing is reported, but the window still closes.
        showDatabaseError(e);
    }
    RevenueChartWindow::done(result);
}

// ----- the services statistics -----

TfrmUmsatzstatistik::TfrmUmsatzstatistik(RevenueReportPrint print, QWidget *parent) : QDialog(parent), m_print(std::move(print))
{
    setObjectName(QStringLiteral("frmUmsatzstatistik"));
    setWindowTitle(QStringLiteral("Umsatzstatistik"));

    auto *report = new QGroupBox(QStringLiteral("Bericht"), this);
    report->setObjectName(QStringLiteral("rgBericht"));
    // The ids are the ServiceSelection values. "Alle Leistungen" is checked at the start.
    m_selection = newChoiceGroup<ServiceSelection>(report, this,
                                                   {{ServiceSelection::All, QStringLiteral("Alle Leistungen")},
                                                    {ServiceSelection::Statutory, QStringLiteral("Kassenleistungen")},
                                                    {ServiceSelection::Private, QStringLiteral("Privatleistungen")}},
                                                   ServiceSelection::All);

    auto *parameters = new QGroupBox(QStringLiteral("Parameter"), this);
    m_bebVon = newEdit(parameters, QStringLiteral("edtBEBVon"));
    m_bebBis = newEdit(parameters, QStringLiteral("edtBEBBis"));
    const RevenueRange month = RevenueRange::monthOf(today());
    m_datumVon = newDateEdit(parameters, QStringLiteral("dtpDatumVon"), month.from);
    m_datumBis = newDateEdit(parameters, QStringLiteral("dtpDatumBis"), month.to);
    auto *parametersLayout = new QFormLayout(parameters);
    auto *beb = new QHBoxLayout;
    beb->addWidget(new QLabel(QStringLiteral("von"), parameters));
    beb->addWidget(m_bebVon);
    beb->addWidget(new QLabel(QStringLiteral("bis"), parameters));
    beb->addWidget(m_bebBis);
    parametersLayout->addRow(QStringLiteral("BEB"), beb);
    auto *dates = new QHBoxLayout;
    dates->addWidget(m_datumVon);
    dates->addWidget(m_datumBis);
    parametersLayout->addRow(QStringLiteral("Datum"), dates);

    auto *order = new QGroupBox(QStringLiteral("Sortierreihenfolge"), this);
    m_order = newChoiceGroup<ServiceOrder>(order, this,
                                           {{ServiceOrder::Revenue, QStringLiteral("Umsatz")},
                                            {ServiceOrder::Services, QStringLiteral("Leistungen")},
                                            {ServiceOrder::Quantity, QStringLiteral("Menge")}},
                                           ServiceOrder::Revenue);
    // The group box's layout is the QVBoxLayout that newChoiceGroup made, so the cast succeeds and
    // both checkboxes sit below the radio buttons.
    auto *orderLayout = qobject_cast<QVBoxLayout *>(order->layout());
    m_ascending = new QCheckBox(QStringLiteral("Aufsteigend"), order);
    m_ascending->setObjectName(QStringLiteral("cbAufsteigend"));
    m_groups = new QCheckBox(QStringLiteral("nach Gruppen  trennen"), order);
    m_groups->setObjectName(QStringLiteral("cbGruppen"));
    orderLayout->addWidget(m_ascending);
    orderLayout->addWidget(m_groups);
    // This checkbox lives outside every group box and gets a row of its own in the main layout.
    m_highlight = new QCheckBox(QStringLiteral("Privat Leistungen hervorheben"), this);
    m_highlight->setObjectName(QStringLiteral("cbPrivatHervorheben"));

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *run = newButton(this, QStringLiteral("btnAusfuehren"), QStringLiteral("&Ausführen"));
    QPushButton *close = newButton(this, QStringLiteral("btnSchliessen"), QStringLiteral("&Schließen"));
    buttons->addButton(run, QDialogButtonBox::ActionRole);
    buttons->addButton(close, QDialogButtonBox::RejectRole);
    connect(run, &QPushButton::clicked, this, &TfrmUmsatzstatistik::execute);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    // idToggled fires for both the button that is unchecked and the one that is checked.
    // updateEnabled reads the current state each time, so the double call changes nothing.
    connect(m_selection, &QButtonGroup::idToggled, this, &TfrmUmsatzstatistik::updateEnabled);
    connect(m_order, &QButtonGroup::idToggled, this, &TfrmUmsatzstatistik::updateEnabled);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(report);
    layout->addWidget(parameters);
    layout->addWidget(order);
    layout->addWidget(m_highlight);
    layout->addWidget(buttons);
    // This sets the initial enabled state. Order by revenue disables the groups option.
    updateEnabled();
}

void TfrmUmsatzstatistik::updateEnabled()
{
    // Separating by groups only applies when sorting by services. Highlighting private services
    // only applies when all services are selected.
    m_groups->setEnabled(m_order->checkedId() == int(ServiceOrder::Services));
    m_highlight->setEnabled(m_selection->checkedId() == int(ServiceSelection::All));
}

ServiceRevenueRequest TfrmUmsatzstatistik::request() const
{
    ServiceRevenueRequest r;
    // The exclusive groups always have one checked button, so the casts give a valid enum value.
    r.selection = ServiceSelection(m_selection->checkedId());
    r.bebFrom = m_bebVon->text().trimmed();
    r.bebTo = m_bebBis->text().trimmed();
    r.from = m_datumVon->date();
    r.to = m_datumBis->date();
    r.order = ServiceOrder(m_order->checkedId());
    r.ascending = m_ascending->isChecked();
    // A disabled checkbox is still read, so its checked state reaches the request even when it
    // does not apply.
    r.separateGroups = m_groups->isChecked();
    r.highlightPrivate = m_highlight->isChecked();
    return r;
}

void TfrmUmsatzstatistik::execute()
{
    if (!m_print)
        return;
    RevenueReportArguments arguments;
    arguments.services = request();
    // The period is carried twice, inside the services request and as the report's own bounds.
    arguments.from = arguments.services.from;
    arguments.to = arguments.services.to;
    try {
        m_print(reportkind::Umsatzstatistik, arguments);
    } catch (const std::exception &e) {
        showDatabaseError(e);
    }
}

// ----- opening and the lists behind the range dialog -----

void openCustomerRevenue(QWidget *owner, TdmAllData &data, RevenueReportPrint print)
{
    TfrmKundenumsaetze window(data, std::move(print), owner);
    // The customer window opens maximized. The technician window keeps its standard size.
    window.setWindowState(window.windowState() | Qt::WindowMaximized);
    // The figures are computed before the window is shown. If the computation fails, the window
    // opens with empty charts, because the result is not checked.
    window.refresh();
    window.exec();
}

void openTechnicianRevenue(QWidget *owner, TdmAllData &data)
{
    TfrmTechnikerumsaetze window(data, owner);
    window.refresh();
    window.exec();
}

void openRevenueStatistics(QWidget *owner, RevenueReportPrint print)
{
    TfrmUmsatzstatistik window(std::move(print), owner);
    window.exec();
}

namespace {

// The range dialog; empty when cancelled.
std::optional<RevenueRange> askRange(QWidget *owner, RevenueSubject subject, bool wholeYear)
{
    // The caption also selects the dialog's subject text, "Kundenumsatz" or "Technikerumsatz".
    TfrmKrzDatumVonBis dialog(owner, subject == RevenueSubject::Customers ? QStringLiteral("Kundenumsatz")
                                                                          : QStringLiteral("Technikerumsatz"));
    if (wholeYear) {
        const RevenueRange year = RevenueRange::yearOf(today());
        // The year preset is only applied if the dialog has date fields with these object names.
        // Otherwise the dialog's own dates stay.
        if (auto *from = dialog.findChild<QDateEdit *>(QStringLiteral("DatumVon")))
            from->setDate(year.from);
        if (auto *to = dialog.findChild<QDateEdit *>(QStringLiteral("DatumBis")))
            to->setDate(year.to);
    }
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return RevenueRange{dialog.krzVon().trimmed(), dialog.krzBis().trimmed(), dialog.von(), dialog.bis()};
}

void computeAndPrint(QWidget *owner, const QString &caption, const std::function<void(Progress &)> &computation,
                     int kind, const RevenueReportArguments &arguments, const RevenueReportPrint &print)
{
    // The report is printed only if runWithProgress reports that the computation finished.
    if (!runWithProgress(owner, caption, computation))
        return;
    try {
        print(kind, arguments);
    } catch (const std::exception &e) {
        showDatabaseError(e);
    }
}

}

// The customer report kind is UmsatzKunden and the technician kind is UmsatzTechniker. The
// computation uses its own RevenueFigures on `data`, apart from any window's figures.
void printPeriodRevenue(QWidget *owner, TdmAllData &data, RevenueSubject subject, const RevenueReportPrint &print)
{
    const std::optional<RevenueRange> range = askRange(owner, subject, false);
    if (!range)
        return;
    RevenueReportArguments arguments;
    arguments.from = range->from;
    arguments.to = range->to;
    arguments.subject = subject;
    computeAndPrint(owner, RevenueFigures::periodProgressText(subject),
                    [&](Progress &progress) { RevenueFigures(data).computePeriod(subject, *range, progress); },
                    subject == RevenueSubject::Customers ? reportkind::UmsatzKunden : reportkind::UmsatzTechniker, arguments,
                    print);
}

void printYearRevenue(QWidget *owner, TdmAllData &data, RevenueSubject subject, const RevenueReportPrint &print)
{
    const std::optional<RevenueRange> range = askRange(owner, subject, true);
    if (!range)
        return;
    RevenueReportArguments arguments;
    arguments.from = range->from;
    arguments.to = range->to;
    arguments.subject = subject;
    // Both subjects print the same annual report kind, JahresUmsatz. Only the computation and its
    // progress text differ by subject.
    computeAndPrint(owner, RevenueFigures::yearProgressText(subject),
                    [&](Progress &progress) { RevenueFigures(data).computeYear(subject, *range, progress); },
                    reportkind::JahresUmsatz, arguments, print);
}

}

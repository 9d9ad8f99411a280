/*
 * Builds the price-list download wizard, a stack of four pages stepped by Back and Next. Entering
 * page 1 fetches the offers into OfferedPriceListModel. Entering page 2 hands the rows and a Steps
 * adapter to PriceListDownload and then jumps to the log page. Steps routes the download's
 * questions, status, log lines and two progress reports into the window's widgets, with
 * BarProgress driving the bars. Each network fetch goes through runInWorker, which runs it on a
 * QThread while a local event loop keeps the window painting; m_busy, set around both phases,
 * blocks navigation, Close and the close box.
 */
#include "catalogue/ui/downloadwindow.h"
#include "catalogue/ui/pricelistdialog.h"
#include "common/messages.h"
#include "common/progress.h"

#include <QAbstractTableModel>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QThread>
#include <QVBoxLayout>

namespace velmo {

// The offered files as the grid shows them: the tick (a check image), "Bundesland", "Datum" and the
// hidden "File".
class OfferedPriceListModel : public QAbstractTableModel
{
public:
    // The enum order fixes the grid's sections; ColumnCount is the number of columns, not a
    // column.
    enum Column { Tick, Bundesland, Datum, File, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    // Replaces every offer with a full model reset, so the view drops any selection or current
    // index pointing into the old rows.
    void setRows(const QList<OfferedPriceList> &rows)
    {
        beginResetModel();
        m_rows = rows;
        endResetModel();
    }
    const QList<OfferedPriceList> &rows() const { return m_rows; }

    // Flips the tick of one offer and ignores rows out of range; only the Tick cell is reported
    // changed, since no other column depends on it.
    void toggle(int row)
    {
        if (row < 0 || row >= m_rows.size())
            return;
        m_rows[row].ticked = !m_rows[row].ticked;
        emit dataChanged(index(row, Tick), index(row, Tick));
    }

    // A flat table: a valid parent has no children.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : ColumnCount; }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return {};
        const OfferedPriceList &row = m_rows.at(index.row());
        // The Tick column carries only a check state and no text, so the view draws a bare check
        // box.
        if (index.column() == Tick)
            return role == Qt::CheckStateRole ? QVariant(row.ticked ? Qt::Checked : Qt::Unchecked) : QVariant();
        if (role != Qt::DisplayRole)
            return {};
        switch (index.column()) {
        case Bundesland: return row.bundesland;
        case Datum: return row.datum;
        case File: return row.file;
        default: return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Only horizontal display headers are labelled; the Tick section falls to the default and
        // gets an empty caption.
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        switch (section) {
        case Bundesland: return QStringLiteral("Bundesland");
        case Datum: return QStringLiteral("Datum");
        case File: return QStringLiteral("File");
        default: return QString();
        }
    }

private:
    QList<OfferedPriceList> m_rows;
};

namespace {

// A progress bar as the logic reports to it.
class BarProgress : public Progress
{
public:
    // Keeps a pointer to a bar it does not own; the bar belongs to the wizard's download page.
    explicit BarProgress(QProgressBar *bar) : m_bar(bar) {}
    // A negative maximum is clamped to 0, giving the range 0..0, which QProgressBar shows as a
    // busy indicator.
    void setMaximum(int maximum) override { m_bar->setRange(0, qMax(0, maximum)); }
    void setPosition(int position) override { m_bar->setValue(position); }
    // Advances from the current value, then processes pending non-input events so the bar repaints
    // during a long download; user input is held back, so nothing can be clicked mid-step.
    void step(int by) override
    {
        m_bar->setValue(m_bar->value() + by);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

private:
    QProgressBar *m_bar;
};

// Turns the carriage-return separators of the texts into newlines for QLabel, e.g. "a\rb" becomes
// two lines.
QString lines(QString text) { return text.replace(QLatin1Char('\r'), QLatin1Char('\n')); }

}

// What the download step asks and tells, shown in the wizard.
class TfrmDownloadPrislisten::Steps : public PriceListDownloadSteps
{
public:
    // Binds both progress adapters to the bars, so the download page must already exist; the
    // constructor creates Steps only after all pages are built.
    explicit Steps(TfrmDownloadPrislisten &window)
        : m_window(window), m_files(window.m_filesBar), m_list(window.m_listBar)
    {
    }

    TPreislisteData askListSettings(const TPreislisteData &settings) override
    {
        // Asks for the new list's settings through the price-list dialog over the wizard; only the
        // settings part of the dialog's result is passed back.
        return askPriceListSettings(&m_window, m_window.m_data, settings).settings;
    }
    void showState(const QString &bundesland) override { m_window.m_state->setText(bundesland); }
    void log(const QString &line) override { m_window.m_log->appendPlainText(line); }
    Progress &filesProgress() override { return m_files; }
    Progress &listProgress() override { return m_list; }

private:
    TfrmDownloadPrislisten &m_window;
    BarProgress m_files;
    BarProgress m_list;
};

TfrmDownloadPrislisten::TfrmDownloadPrislisten(TdmAllData &data, std::unique_ptr<PriceListDownload> download,
                                               QWidget *parent)
    : QDialog(parent), m_data(data), m_download(std::move(download))
{
    setObjectName(QStringLiteral("frmDownloadPrislisten"));
    setWindowTitle(QStringLiteral("Preislisten herunterladen"));
    // Every fetch the download makes goes through runInWorker, so network work runs off the GUI
    // thread; the lambda captures this, and m_download is owned by the window and destroyed with
    // it.
    m_download->setFetchRunner([this](const std::function<HttpDownloadResult()> &fetch) { return runInWorker(fetch); });

    // Page order matters: goTo reacts by index, with 1 the offers, 2 the download and 3 the log.
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("pcWizard"));
    m_pages->addWidget(makeTextPage(QStringLiteral(
        "Stellen Sie bitte wie gewohnt die Internetverbindung her.\rWenn Sie eine Standleitung (z.B. DSL-Router o.ä.) "
        "haben, können Sie diesen Punkt überspringen.\rWenn die Internetverbindung hergestellt ist,\rkönnen Sie jetzt "
        "die Preislisten herunterladen, indem Sie auf \"Weiter\" klicken.")));
    m_pages->addWidget(makeOfferPage());
    m_pages->addWidget(makeDownloadPage());
    m_pages->addWidget(makeLogPage());

    m_buttonPanel = new QWidget(this);
    m_buttonPanel->setObjectName(QStringLiteral("pnlButtons"));
    m_back = new QPushButton(QStringLiteral("&Zurück"), m_buttonPanel);
    m_back->setObjectName(QStringLiteral("btnBack"));
    m_next = new QPushButton(QStringLiteral("&Weiter"), m_buttonPanel);
    m_next->setObjectName(QStringLiteral("btnNext"));
    m_next->setDefault(true);
    m_close = new QPushButton(QStringLiteral("&Schließen"), m_buttonPanel);
    m_close->setObjectName(QStringLiteral("btnClose"));
    auto *buttons = new QHBoxLayout(m_buttonPanel);
    buttons->addStretch();
    buttons->addWidget(m_back);
    buttons->addWidget(m_next);
    buttons->addWidget(m_close);
    // Back and Next only step the index, and goTo ignores steps past either end or while busy;
    // going back onto page 1 fetches the offers again.
    connect(m_back, &QPushButton::clicked, this, [this] { goTo(page() - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { goTo(page() + 1); });
    // Close goes through the overridden reject, which does nothing while busy.
    connect(m_close, &QPushButton::clicked, this, &TfrmDownloadPrislisten::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addWidget(m_buttonPanel);
    m_steps = std::make_unique<Steps>(*this);
    resize(620, 440);
}

TfrmDownloadPrislisten::~TfrmDownloadPrislisten() = default;

QWidget *TfrmDownloadPrislisten::makeTextPage(const QString &text)
{
    auto *page = new QWidget(this);
    auto *label = new QLabel(lines(text), page);
    label->setWordWrap(true);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(label);
    layout->addStretch();
    return page;
}

QWidget *TfrmDownloadPrislisten::makeOfferPage()
{
    auto *page = new QWidget(this);
    auto *label = new QLabel(lines(QStringLiteral(
        "Folgende Preislisten wurden gefunden.\rWählen Sie bitte die Preisliste(n) aus, die Sie herunterladen wollen "
        "und klicken Sie auf \"Weiter\".")), page);
    label->setWordWrap(true);
    m_offers = new OfferedPriceListModel(page);
    m_grid = new QTableView(page);
    m_grid->setObjectName(QStringLiteral("gridPreislisten"));
    m_grid->setModel(m_offers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(OfferedPriceListModel::Bundesland, QHeaderView::Stretch);
    m_grid->setColumnWidth(OfferedPriceListModel::Tick, 28);
    m_grid->setColumnHidden(OfferedPriceListModel::File, true);
    connect(m_grid, &QTableView::clicked, this, [this](const QModelIndex &index) {
        if (index.column() == OfferedPriceListModel::Tick)
            m_offers->toggle(index.row());
    });
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(label);
    layout->addWidget(m_grid, 1);
    return page;
}

QWidget *TfrmDownloadPrislisten::makeDownloadPage()
{
    auto *page = new QWidget(this);
    auto *label = new QLabel(QStringLiteral("Die ausgewählte(n) Preisliste(n) werden heruntergeladen..."), page);
    m_state = new QLabel(page);
    m_state->setObjectName(QStringLiteral("lblStatus"));
    m_filesBar = new QProgressBar(page);
    m_filesBar->setObjectName(QStringLiteral("pbPreislisten"));
    m_listBar = new QProgressBar(page);
    m_listBar->setObjectName(QStringLiteral("pbPreisliste"));
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(label);
    layout->addWidget(m_state);
    layout->addWidget(m_filesBar);
    layout->addWidget(m_listBar);
    layout->addStretch();
    return page;
}

QWidget *TfrmDownloadPrislisten::makeLogPage()
{
    auto *page = new QWidget(this);
    m_log = new QPlainTextEdit(page);
    m_log->setObjectName(QStringLiteral("memoLog"));
    m_log->setReadOnly(true);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(m_log);
    return page;
}

int TfrmDownloadPrislisten::page() const
{
    return m_pages->currentIndex();
}

// Switches the page first so its widgets are visible, then runs that page's work synchronously.
// Page 2 ends by calling goTo(3) itself, so Next on the offers lands on the log once the download
// is over. On the log page Back and Next are hidden, leaving only Close.
void TfrmDownloadPrislisten::goTo(int target)
{
    if (m_busy || target < 0 || target >= m_pages->count())
        return;
    m_pages->setCurrentIndex(target);
    switch (target) {
    case 1:
        loadOffers();
        break;
    case 2:
        downloadTicked();
        break;
    case 3:
        m_back->hide();
        m_next->hide();
        break;
    default:
        break;
    }
}

// Disables the whole button panel rather than single buttons, so whether Back and Next are shown
// or hidden stays untouched.
void TfrmDownloadPrislisten::setBusy(bool busy)
{
    m_busy = busy;
    m_buttonPanel->setEnabled(!busy);
}

// On failure the grid is emptied rather than left showing stale offers, and busy is cleared before
// the message so the user can go back or close; the wizard stays on page 1.
void TfrmDownloadPrislisten::loadOffers()
{
    setBusy(true);
    try {
        m_offers->setRows(m_download->fetchOffers());
    } catch (const std::exception &e) {
        m_offers->setRows({});
        setBusy(false);
        showError(QString::fromUtf8(e.what()));
        return;
    }
    setBusy(false);
}

void TfrmDownloadPrislisten::downloadTicked()
{
    setBusy(true);
    // Passes the model's rows with their current ticks, ticked or not; progress, status and log
    // lines come back through m_steps.
    m_download->downloadTicked(m_offers->rows(), *m_steps);
    // Busy must be cleared before goTo(3), which would otherwise ignore the step.
    setBusy(false);
    goTo(3);
}

// Runs fetch on a new thread and spins a local event loop until the thread's finished signal quits
// it, so the GUI keeps repainting. The queued connection delivers quit to the loop in this thread.
// wait() makes sure the thread has ended before it is deleted and result is read. Capturing result
// by reference holds because this frame lives until the thread is joined.
HttpDownloadResult TfrmDownloadPrislisten::runInWorker(const std::function<HttpDownloadResult()> &fetch)
{
    HttpDownloadResult result;
    QEventLoop loop;
    QThread *thread = QThread::create([&result, fetch] { result = fetch(); });
    connect(thread, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    thread->start();
    loop.exec();
    thread->wait();
    delete thread;
    return result;
}

void TfrmDownloadPrislisten::reject()
{
    // Escape and Close both arrive here; while busy they are swallowed.
    if (!m_busy)
        QDialog::reject();
}

void TfrmDownloadPrislisten::closeEvent(QCloseEvent *event)
{
    // The title-bar close box is refused while busy, matching reject.
    if (m_busy) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void openPriceListDownload(QWidget *owner, TdmAllData &data)
{
    try {
        // Builds the download for this run's settings; an exception from that or from the wizard
        // is shown as an error and does not propagate.
        TfrmDownloadPrislisten window(data, PriceListDownload::forThisRun(data), owner);
        window.exec();
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
    }
}

}

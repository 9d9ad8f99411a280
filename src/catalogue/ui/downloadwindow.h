#pragma once
#include "catalogue/pricelistdownload.h"

#include <QDialog>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTableView;
class QWidget;

namespace velmo {

class OfferedPriceListModel;
class TdmAllData;

// The window "Preislisten herunterladen", a wizard of four pages with "&Zurück", "&Weiter" and
// "&Schließen": a note on the internet connection; the offered price files with a tick each (fetched
// when the page is entered); the download of the ticked files, each becoming a new price list (the
// input dialog asks for its private and material sections); the log. Fetching runs in a worker thread
// while the window stays responsive; the buttons are disabled meanwhile and the window cannot be closed.
class TfrmDownloadPrislisten : public QDialog
{
    Q_OBJECT

public:
    TfrmDownloadPrislisten(TdmAllData &data, std::unique_ptr<PriceListDownload> download, QWidget *parent = nullptr);
    ~TfrmDownloadPrislisten() override;

    int page() const;
    bool busy() const { return m_busy; }

    void reject() override;  // not while busy

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    class Steps;

    QWidget *makeTextPage(const QString &text);
    QWidget *makeOfferPage();
    QWidget *makeDownloadPage();
    QWidget *makeLogPage();
    void goTo(int page);
    void loadOffers();
    void downloadTicked();
    void setBusy(bool busy);
    HttpDownloadResult runInWorker(const std::function<HttpDownloadResult()> &fetch);

    TdmAllData &m_data;
    std::unique_ptr<PriceListDownload> m_download;
    std::unique_ptr<Steps> m_steps;
    QStackedWidget *m_pages = nullptr;
    OfferedPriceListModel *m_offers = nullptr;
    QTableView *m_grid = nullptr;
    QLabel *m_state = nullptr;
    QProgressBar *m_filesBar = nullptr;
    QProgressBar *m_listBar = nullptr;
    QPlainTextEdit *m_log = nullptr;
    QWidget *m_buttonPanel = nullptr;
    QPushButton *m_back = nullptr;
    QPushButton *m_next = nullptr;
    QPushButton *m_close = nullptr;
    bool m_busy = false;
};

// Opens the wizard modally for this program run's settings.
void openPriceListDownload(QWidget *owner, TdmAllData &data);

}

#pragma once
#include "common/httpdownload.h"
#include "updater/webupdate.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTextEdit;
class QTreeWidget;

namespace velmo::updater {

// The byte label of a download: "1.024 von 4.096 Bytes", or "1.024 Bytes" while the total is not known.
QString downloadedBytesText(qint64 received, qint64 total);

// The updater's main window "Velmo WEB-Update": a wizard of five pages (welcome, update list,
// processing, summary, report) over a TWebUpdate. Only its buttons change pages; entering a page runs
// its action (list: fetch and build the list; processing: install, once per list read; summary and
// report: show). "Zurück" from the summary shows the processing as it ended; from there no way leads back
// to the list that was worked off. A list
// refused for its signature is shown as an error and leaves nothing to process; a list taken unsigned
// (AllowUnsigned over https) says so on the list page. While a file downloads, the byte label and the
// bar follow it.
class TfrmMain : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmMain(TWebUpdate &update, QWidget *parent = nullptr);

    enum Page { pgWillkommen, pgListe, pgDownload, pgZusammenfassung, pgBericht };
    int currentPage() const;

    void btnKonfigurationClick();
    void btnZurueckClick();
    void btnWeiterClick();
    void btnBerichtClick();
    void btnBeendenClick();
    // The program is to end (a signal): at once, or after the item being processed (the others are not
    // processed then); no question.
    void endRun();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *makePage(const QString &title, QLabel **text, QWidget *work);
    void changePage(int page);
    void setButtons(int page);
    void enterList();
    void enterProcessing();
    QString listReadyText() const;
    void fillGroupedList(QTreeWidget *list, bool withStatus);
    void setWorking(bool working);

    TWebUpdate &m_update;
    TProxyOptions m_proxy;
    bool m_shownOnce = false;
    bool m_working = false;
    bool m_listRead = false;
    bool m_processed = false;  // the items of the list read last were processed
    bool m_endRequested = false;

    QStackedWidget *m_pages = nullptr;
    QLabel *m_listText = nullptr;
    QTreeWidget *m_list = nullptr;
    QLabel *m_currentItem = nullptr;
    QProgressBar *m_itemBar = nullptr;
    QProgressBar *m_downloadBar = nullptr;
    QLabel *m_bytes = nullptr;
    QLabel *m_installLabel = nullptr;
    QProgressBar *m_installBar = nullptr;
    QLabel *m_closingHint = nullptr;
    QTreeWidget *m_summary = nullptr;
    QTextEdit *m_report = nullptr;
    QPushButton *m_btnKonfiguration = nullptr;
    QPushButton *m_btnZurueck = nullptr;
    QPushButton *m_btnWeiter = nullptr;
    QPushButton *m_btnBericht = nullptr;
    QPushButton *m_btnBeenden = nullptr;
};

}

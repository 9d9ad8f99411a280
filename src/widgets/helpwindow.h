#pragma once
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QTextBrowser;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace velmo {

// One entry of the help window's contents: a page of the user guide under its chapter.
struct HelpContentsEntry
{
    QString chapter;
    QString page;   // "kunden.html"
    QString title;  // the link's text
};

// The contents of the user guide as its index page lists them: every second-level heading is a
// chapter, every link below it a page.
QList<HelpContentsEntry> helpContents();

// The help window "Hilfe": the contents of the user guide on the left, the page on the right, back,
// forward and the index page in the toolbar. Not modal: the user keeps working beside it. There is one
// for the whole program; it is made on the first call of open() and raised by every further one.
//
// While a modal window is open the help window sits above it (as its child window, so that it can be
// used); when that window closes, the help window moves back to the one below or stands on its own.
class TfrmHilfe : public QWidget
{
    Q_OBJECT
public:
    // The help window, shown and raised, made when there is none.
    static TfrmHilfe *open();
    static TfrmHilfe *current();

    // Shows a page of the user guide ("kunden.html"); a link or the contents lead on from there.
    void showPage(const QString &page);
    // The page shown ("kunden.html").
    QString currentPage() const;
    QTextBrowser *browser() const { return m_browser; }

private:
    explicit TfrmHilfe(QWidget *parent = nullptr);
    void buildContents();
    void selectInContents(const QString &page);
    void updateButtons();

private slots:
    void followActiveModalWindow();

private:
    QTreeWidget *m_contents = nullptr;
    QTextBrowser *m_browser = nullptr;
    QToolButton *m_back = nullptr;
    QToolButton *m_forward = nullptr;
    QToolButton *m_home = nullptr;

    static QPointer<TfrmHilfe> s_window;
};

}

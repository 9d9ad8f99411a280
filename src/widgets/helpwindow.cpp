/*
 * Builds the help window: a contents tree read from the guide's index page, beside a text browser
 * over the compiled-in pages. open() makes the window when s_window is null, moves it onto any
 * active modal window, then shows or raises it. showPage() only sets the browser's source; the
 * browser's sourceChanged and historyChanged signals then update the contents selection, the title
 * and the back and forward buttons. s_window is a QPointer, so it turns null once the window is
 * deleted on close, and the next open() builds a new one with an empty history.
 */
#include "widgets/helpwindow.h"
#include "widgets/help.h"
#include "widgets/windowutils.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QSplitter>
#include <QStyle>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QUrl>
#include <QVBoxLayout>

namespace velmo {

namespace {

// Turns "kunden.html" into "qrc:/help/kunden.html", the URL form of the resource path that QFile
// reads.
QUrl urlOf(const QString &page) { return QUrl(QStringLiteral("qrc") + helpFolder() + page); }

QString readPage(const QString &page)
{
    QFile file(helpFolder() + page);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

}

QList<HelpContentsEntry> helpContents()
{
    // Called only so the help resource gets registered, which readPage needs before the index can
    // be read.
    helpPageExists(QLatin1String(kHelpIndexPage));  // the resource is known from here on
    QTextDocument index;
    index.setHtml(readPage(QLatin1String(kHelpIndexPage)));
    QList<HelpContentsEntry> entries;
    QString chapter;
    for (QTextBlock block = index.begin(); block.isValid(); block = block.next()) {
        // A second-level heading starts a new chapter; links before the first such heading get an
        // empty chapter.
        if (block.blockFormat().headingLevel() == 2) {
            chapter = block.text().trimmed();
            continue;
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!fragment.isValid() || !format.isAnchor() || format.anchorHref().isEmpty())
                continue;
            // The anchor is cut off, so "kunden.html#adresse" is filed as "kunden.html".
            const QString page = format.anchorHref().section(QLatin1Char('#'), 0, 0);
            // Formatting can split one link into several fragments, so a fragment with the last
            // entry's page and chapter extends that entry's title. Two links in a row to the same
            // page in one chapter merge the same way.
            if (!entries.isEmpty() && entries.last().page == page && entries.last().chapter == chapter)
                entries.last().title += fragment.text();  // one link in several fragments
            else
                entries.append({chapter, page, fragment.text()});
        }
    }
    return entries;
}

QPointer<TfrmHilfe> TfrmHilfe::s_window;

TfrmHilfe *TfrmHilfe::current() { return s_window.data(); }

TfrmHilfe *TfrmHilfe::open()
{
    if (!s_window)
        s_window = new TfrmHilfe;
    // Runs before the window is shown, so a window opened from a modal dialog sits on that dialog
    // from the start.
    s_window->followActiveModalWindow();
    if (s_window->isVisible()) {
        s_window->raise();
        s_window->activateWindow();
    } else {
        s_window->show();
    }
    return s_window;
}

TfrmHilfe::TfrmHilfe(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmHilfe"));
    // When the window is deleted, s_window turns null and the next open() builds a fresh window.
    setAttribute(Qt::WA_DeleteOnClose);
    // Closing the main window ends the program even while help is open.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QStringLiteral("Hilfe"));

    auto *toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("tbrHilfe"));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    const auto button = [&](const char *name, const QString &caption, QStyle::StandardPixmap icon) {
        auto *b = new QToolButton(toolbar);
        b->setObjectName(QLatin1String(name));
        b->setText(caption);
        b->setIcon(style()->standardIcon(icon));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        toolbar->addWidget(b);
        return b;
    };
    m_back = button("tbtnZurueck", QStringLiteral("Zurück"), QStyle::SP_ArrowBack);
    m_forward = button("tbtnVor", QStringLiteral("Vor"), QStyle::SP_ArrowForward);
    m_home = button("tbtnInhalt", QStringLiteral("Übersicht"), QStyle::SP_DirHomeIcon);
    m_back->setShortcut(QKeySequence::Back);
    m_forward->setShortcut(QKeySequence::Forward);

    m_contents = new QTreeWidget(this);
    m_contents->setObjectName(QStringLiteral("tvInhalt"));
    m_contents->setHeaderHidden(true);
    m_contents->setColumnCount(1);
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("txtHilfe"));
    m_browser->setOpenExternalLinks(false);
    m_browser->setOpenLinks(true);

    auto *splitter = new QSplitter(this);
    splitter->addWidget(m_contents);
    splitter->addWidget(m_browser);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({260, 640});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolbar);
    layout->addWidget(splitter, 1);

    buildContents();

    connect(m_back, &QToolButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QToolButton::clicked, m_browser, &QTextBrowser::forward);
    connect(m_home, &QToolButton::clicked, this, [this] { showPage(QLatin1String(kHelpIndexPage)); });
    // Sent before source() and the history know the new page.
    connect(m_browser, &QTextBrowser::sourceChanged, this, [this](const QUrl &page) {
        // The file name of "qrc:/help/kunden.html" is "kunden.html", the same key each contents
        // item holds in Qt::UserRole.
        selectInContents(page.fileName());
        const QString title = m_browser->documentTitle();
        setWindowTitle(title.isEmpty() ? QStringLiteral("Hilfe") : QStringLiteral("Hilfe – ") + title);
        updateButtons();
    });
    // Updates the buttons again once the history holds the new page, because sourceChanged fires
    // too early for that.
    connect(m_browser, &QTextBrowser::historyChanged, this, &TfrmHilfe::updateButtons);
    connect(m_contents, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        const QString page = item->data(0, Qt::UserRole).toString();
        // Chapter nodes carry no page, so clicking one is ignored; clicking the page already shown
        // does not load it again.
        if (!page.isEmpty() && page != currentPage())
            showPage(page);
    });
    resize(960, 640);
    updateButtons();
}

void TfrmHilfe::buildContents()
{
    auto *overview = new QTreeWidgetItem(m_contents, {QStringLiteral("Übersicht")});
    overview->setData(0, Qt::UserRole, QLatin1String(kHelpIndexPage));
    QTreeWidgetItem *chapter = nullptr;
    for (const HelpContentsEntry &entry : helpContents()) {
        // A new chapter node is made whenever the chapter name changes from the previous entry's.
        // A chapter name that comes back later in the index therefore gets a second node.
        if (!chapter || chapter->text(0) != entry.chapter) {
            chapter = new QTreeWidgetItem(m_contents, {entry.chapter});
            chapter->setFlags(chapter->flags() & ~Qt::ItemIsSelectable);
        }
        auto *item = new QTreeWidgetItem(chapter, {entry.title.simplified()});
        item->setData(0, Qt::UserRole, entry.page);
    }
    m_contents->expandAll();
}

void TfrmHilfe::showPage(const QString &page)
{
    m_browser->setSource(urlOf(page));
}

QString TfrmHilfe::currentPage() const { return m_browser->source().fileName(); }

void TfrmHilfe::selectInContents(const QString &page)
{
    const QSignalBlocker quiet(m_contents);
    m_contents->clearSelection();
    if (page.isEmpty())
        return;
    // The first item with a matching page is selected, so a page listed under two chapters shows
    // under the first one.
    for (QTreeWidgetItemIterator it(m_contents); *it; ++it) {
        if ((*it)->data(0, Qt::UserRole).toString() == page) {
            m_contents->setCurrentItem(*it);
            m_contents->scrollToItem(*it);
            return;
        }
    }
}

void TfrmHilfe::updateButtons()
{
    m_back->setEnabled(m_browser->isBackwardAvailable());
    m_forward->setEnabled(m_browser->isForwardAvailable());
}

// A window outside the modal window in front could not be used while that one is open; so the help
// window becomes a child window of it (keeping its place, size and history) and moves on to the window
// below when that one closes.
void TfrmHilfe::followActiveModalWindow()
{
    QWidget *modal = QApplication::activeModalWidget();
    // Returns when no modal window is open and the window has no parent, or when it already sits
    // on the modal window.
    if (modal == this || modal == parentWidget())
        return;
    const QRect place = geometry();
    const bool wasVisible = isVisible();
    // setParent hides the widget, so the saved geometry and visibility are put back afterwards.
    setParent(modal, Qt::Window);
    setGeometry(place);
    if (wasVisible)
        show();
    if (auto *dialog = qobject_cast<QDialog *>(modal))
        connect(dialog, &QDialog::finished, this, &TfrmHilfe::followActiveModalWindow, Qt::UniqueConnection);
}

}

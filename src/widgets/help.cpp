/*
 * Maps help topics to pages of the user guide compiled in as a resource and opens them in the
 * program's one help window. A topic without a page falls back to the index page and is traced.
 */
#include "widgets/help.h"
#include "common/trace.h"
#include "widgets/helpwindow.h"

#include <QFile>
#include <QRegularExpression>

// The user guide is compiled into the program as a resource of this static library.
static void initHelpResources() { Q_INIT_RESOURCE(help); }

namespace velmo {

QString helpFolder() { return QStringLiteral(":/help/"); }

QString helpPageName(const QString &topic)
{
    // The part after the last "/" (or after "::" without one): "velmodental.chm::/html/kunden.html".
    static const QRegularExpression page(QStringLiteral("^(?:.*[/:])?([A-Za-z0-9_]+\\.html?)$"),
                                         QRegularExpression::CaseInsensitiveOption);
    // The topic is trimmed and the name is lowered, so " Kunden.HTM " gives "kunden.htm"; a topic
    // with no .htm or .html ending gives an empty name.
    const QRegularExpressionMatch match = page.match(topic.trimmed());
    return match.hasMatch() ? match.captured(1).toLower() : QString();
}

bool helpPageExists(const QString &page)
{
    initHelpResources();
    // A name holding "/" is refused, so only files lying directly in the help folder count as
    // pages.
    return !page.isEmpty() && !page.contains(QLatin1Char('/')) && QFile::exists(helpFolder() + page);
}

void showHelpTopic(const QString &topic)
{
    if (topic.isEmpty())
        return;
    initHelpResources();
    QString page = helpPageName(topic);
    if (!helpPageExists(page)) {
        trace(QStringLiteral("Help: no page for ") + topic);
        page = QLatin1String(kHelpIndexPage);
    } else {
        trace(QStringLiteral("Help: ") + topic);
    }
    TfrmHilfe::open()->showPage(page);
}

TfrmHilfe *helpWindow() { return TfrmHilfe::current(); }

}

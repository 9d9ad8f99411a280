/*
 * Shows a fixed-size frameless splash window, centred on the primary screen, with a large title, a
 * subtitle and a bold status line at the bottom. During start-up a caller passes step numbers to
 * showStep, which looks up the German status text and paints it at once by processing pending
 * events while user input is held back.
 */
#include "shell/ui/splash.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace velmo {

TfrmSplash::TfrmSplash() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint), m_info(new QLabel(this))
{
    setObjectName(QStringLiteral("frmSplash"));
    setFixedSize(600, 400);
    // Without this the palette's Window colour set below would not be painted behind the labels.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xF4, 0xF8, 0xFC));
    setPalette(p);

    auto *title = new QLabel(QStringLiteral("Velmo Dental"), this);
    QFont titleFont = title->font();
    titleFont.setPointSize(32);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setStyleSheet(QStringLiteral("color: #1f5f99;"));
    title->setAlignment(Qt::AlignCenter);
    auto *subtitle = new QLabel(QStringLiteral("Abrechnungssystem für Dentallabore"), this);
    subtitle->setAlignment(Qt::AlignCenter);

    m_info->setObjectName(QStringLiteral("lblInfo"));
    m_info->setAlignment(Qt::AlignCenter);
    QFont infoFont = m_info->font();
    infoFont.setBold(true);
    m_info->setFont(infoFont);

    auto *layout = new QVBoxLayout(this);
    layout->addStretch(2);
    layout->addWidget(title);
    layout->addWidget(subtitle);
    layout->addStretch(3);
    layout->addWidget(m_info);
    layout->addSpacing(24);

    // rect() already has the fixed 600×400 size, so its centre gives the offset; e.g. on a
    // 1920×1080 screen the centre (959, 539) minus (299, 199) moves the window to (660, 340).
    // Without a primary screen the window stays where Qt places it.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

QString TfrmSplash::stepText(int step)
{
    // Step 2 and any number past 16 have no text.
    switch (step) {
    case 0: return QStringLiteral("Velmo Dental wird geladen...");
    case 1: return QStringLiteral("Basismodule werden initialisiert...");
    case 3: return QStringLiteral("Initialisiere Kommandozentrale...");
    case 4: return QStringLiteral("Initialisiere Datenbankobjekte...");
    case 5: return QStringLiteral("Initialisiere Berichte...");
    case 6: return QStringLiteral("Öffne Datenbank...");
    case 7: return QStringLiteral("Starte Transaktion...");
    case 8: return QStringLiteral("Rechnungen werden geöffnet...");
    case 9: return QStringLiteral("Angebote werden geöffnet...");
    case 10: return QStringLiteral("Aufträge werden geöffnet...");
    case 11: return QStringLiteral("Kulanzen werden geöffnet...");
    case 12: return QStringLiteral("Kunden werden geöffnet...");
    case 13: return QStringLiteral("Techniker werden geöffnet...");
    case 14: return QStringLiteral("Briefe werden geöffnet...");
    case 15: return QStringLiteral("Kassenbuch wird geöffnet...");
    case 16: return QStringLiteral("Kontakte und Termine werden geöffnet...");
    default: return QString();
    }
}

void TfrmSplash::showStep(int step)
{
    const QString text = stepText(step);
    // For steps without text the previous message stays visible.
    if (text.isEmpty())
        return;
    m_info->setText(text);
    // The new text is painted while start-up still keeps the event loop busy; user input is
    // excluded so clicks and keys are not handled in the middle of start-up.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}

#pragma once
#include <QToolButton>

class QMenu;

namespace velmo {

// A button that shows a colour and, when pressed, offers the named colours of namedColourPalette()
// (each swatch with its name as hint) and "Weitere Farben..." for any other colour. The value is a
// Windows colour integer, kept as it is even when it is a system colour or not in the palette.
class ColourSelector : public QToolButton
{
    Q_OBJECT
public:
    explicit ColourSelector(const QString &caption = QString(), QWidget *parent = nullptr);

    qint64 windowsColour() const { return m_colour; }
    // Shows a colour without reporting it as chosen.
    void setWindowsColour(qint64 colour);
    // Takes a colour as the user's choice: shows it and emits colourChosen.
    void chooseColour(qint64 colour);

signals:
    void colourChosen(qint64 colour);

private:
    void fillPopup();
    void chooseOtherColour();
    void showColour();

    QMenu *m_popup;
    qint64 m_colour = 0;
};

// A small picture filled with a colour and framed, for buttons and lists.
QIcon colourSwatch(const QColor &colour, const QSize &size);

}

/*
 * Holds the state of the options window apart from its widgets. The constructor parses the stored
 * text and seeds one QVariant per binding, falling back to the default options and then to 1. It
 * also reads the panel colour table, the conformity position and the date format. The window then
 * reads and writes these values through value and setValue. optionsText rebuilds the whole text:
 * the panel colours, the conformity position, the bindings, the date format, and finally every
 * stored line that none of these wrote. save writes that text to the database and to the run's
 * options.
 */
#include "shell/optionsform.h"
#include "common/runvalues.h"
#include "data/datamodule.h"
#include "shell/optionsdateformat.h"

#include <QLocale>
#include <QSet>

namespace velmo {

namespace {

const QString kKonformitaetPosition = QStringLiteral("KonformitaetPosition");
const QString kFourDigitYear = QStringLiteral("FourDigitYear");

std::optional<qint64> numberIn(const NameValueList &list, const QString &name)
{
    bool ok = false;
    // Surrounding blanks are trimmed; empty or non-numeric text gives nullopt.
    const qint64 value = list.value(name).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// A number from the stored text, else from the default options, else 1.
qint64 numberWithFallback(const QString &name, const NameValueList &stored, const NameValueList &defaults)
{
    // Example: with the stored value "abc" and the default "5", the result is 5; with neither
    // readable, it is 1.
    return numberIn(stored, name).value_or(numberIn(defaults, name).value_or(1));
}

QVariant initialValue(const OptionBinding &binding, const NameValueList &stored, const NameValueList &defaults)
{
    switch (binding.control) {
    case OptionControl::CheckBox:
        // Only the exact text "1" checks the box; a missing or other value leaves it unchecked.
        return stored.value(binding.name) == QLatin1String("1");
    case OptionControl::Edit:
        return stored.value(binding.name);
    case OptionControl::ColourSelector:
        // Colours stay qint64, while the other numeric kinds below are narrowed to int.
        return numberWithFallback(binding.name, stored, defaults);
    case OptionControl::ComboBox:
    case OptionControl::SpinEdit:
    case OptionControl::TrackBar:
    case OptionControl::RadioGroup:
        return int(numberWithFallback(binding.name, stored, defaults));
    }
    return QVariant();
}

QString valueText(const OptionBinding &binding, const QVariant &value)
{
    switch (binding.control) {
    case OptionControl::CheckBox:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case OptionControl::Edit:
        return value.toString();
    default:
        // Colours and numbers are written as integers, so a control that stored a non-numeric
        // variant writes "0".
        return QString::number(value.toLongLong());
    }
}

QString nameOf(const QString &line)
{
    // The text before the first '='; a line without '=' counts as a name in full.
    return line.section(QLatin1Char('='), 0, 0);
}

}

OptionsForm::OptionsForm(const QString &storedText, const NameValueList &defaults, const QString &localeDateFormat)
    : m_stored(storedText)
{
    for (const OptionBinding &binding : optionBindings())
        m_values.insert(binding.name, initialValue(binding, m_stored, defaults));
    m_panelColours = PanelColourTable::fromOptions(m_stored);
    m_konformitaetAfterTotal = m_stored.value(kKonformitaetPosition) == QLatin1String("1");

    m_dateFormat = programShortDateFormat(m_stored, localeDateFormat);
    // Example: nothing is stored for `FourDigitYear`, but the date format is "dd.MM.yyyy". The
    // window then shows the message and the switch starts checked.
    m_dateFormatDiffers = m_stored.value(kFourDigitYear) != QLatin1String("1") && hasFourDigitYear(m_dateFormat);
    if (m_dateFormatDiffers)
        m_values.insert(kFourDigitYear, true);
}

OptionsForm OptionsForm::open(TdmAllData &data, const RunValues &run)
{
    return OptionsForm(readStoredText(data.db(), run.userNr), run.defaultOptions,
                       QLocale().dateFormat(QLocale::ShortFormat));
}

QString OptionsForm::readStoredText(fb::Database &db, int userNr)
{
    return db.scalar(QStringLiteral("SELECT OPTIONEN FROM BENUTZER WHERE NR = ?"), {userNr}).toString();
}

QVariant OptionsForm::value(const QString &name) const
{
    const OptionBinding *binding = findOptionBinding(name);
    // An unknown name gives an invalid QVariant.
    return binding ? m_values.value(binding->name) : QVariant();
}

void OptionsForm::setValue(const QString &name, const QVariant &value)
{
    const OptionBinding *binding = findOptionBinding(name);
    // An unknown name stops a debug build; a release build ignores the call.
    Q_ASSERT_X(binding, "OptionsForm::setValue", qPrintable(name));
    if (binding)
        m_values.insert(binding->name, value);
}

QString OptionsForm::dateFormatMessage()
{
    return QStringLiteral("Die System- und Programmeinstellungen für das\rDatumsformat stimmen nicht überein.\r\r"
                          "Die Systemeinstellung wird übernommen.\r"
                          "Sie können jedoch auf der Seite <Allgemein> die Einstellung ändern.");
}

QString OptionsForm::shortDateFormat() const
{
    // The year part follows the switch as it is now, so unchecking `FourDigitYear` turns
    // "dd.MM.yyyy" into "dd.MM.yy" on save.
    return shortDateFormatWithYear(m_dateFormat, m_values.value(kFourDigitYear).toBool());
}

QString OptionsForm::optionsText() const
{
    QStringList lines = m_panelColours.optionLines();
    lines << kKonformitaetPosition + (m_konformitaetAfterTotal ? QStringLiteral("=1") : QStringLiteral("=0"));
    for (const OptionBinding &binding : optionBindings())
        lines << binding.name + QLatin1Char('=') + valueText(binding, m_values.value(binding.name));
    lines << kShortDateFormatOption + QLatin1Char('=') + shortDateFormat();
    // Must come last: keptLines drops every stored line whose name already appears in the lines
    // above it.
    lines << keptLines(lines);
    return lines.join(QStringLiteral("\r\n"));
}

QStringList OptionsForm::keptLines(const QStringList &written) const
{
    QSet<QString> writtenNames;
    for (const QString &line : written)
        writtenNames.insert(nameOf(line).toLower());
    QStringList kept;
    for (const QString &line : m_stored.lines())
        if (!line.trimmed().isEmpty() && !writtenNames.contains(nameOf(line).toLower()))
            kept << line;
    return kept;
}

void OptionsForm::save(TdmAllData &data, RunValues &run) const
{
    const QString text = optionsText();
    data.db().execute(QStringLiteral("UPDATE BENUTZER SET OPTIONEN = ? WHERE NR = ?"), {text, run.userNr});
    // run.options changes only after the update and the commit, so a failing statement leaves the
    // run's options as they were.
    data.CommitChanges();
    run.options.setText(text);
}

}

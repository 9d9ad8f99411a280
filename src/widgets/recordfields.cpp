/*
 * Builds the field widgets that record editors share. A combo box for fixed choices keeps a stored
 * value that is not in its list. A date edit can be empty by treating its minimum date as "no
 * date". Factories make length-limited text fields and memos, a group holds the read-only stamp
 * fields, and helpers watch or lock every field under a widget.
 */
#include "widgets/recordfields.h"
#include "common/runvalues.h"
#include "widgets/fieldlimits.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>

namespace velmo {

ChoiceBox::ChoiceBox(QWidget *parent, const QString &objectName) : QComboBox(parent)
{
    setObjectName(objectName);
    setEditable(false);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(12);
    // activated fires only when the user picks an entry, so setValue's own setCurrentIndex does
    // not drop the kept value.
    connect(this, &QComboBox::activated, this, [this] { m_unlisted = QVariant(); });
}

void ChoiceBox::setChoices(const QList<Choice> &choices)
{
    clear();
    for (const Choice &choice : choices)
        addChoice(choice.text, choice.nr);
    setCurrentIndex(-1);
}

void ChoiceBox::addChoice(const QString &text, const QVariant &value) { addItem(text, value); }

void ChoiceBox::setValue(const QVariant &value)
{
    const int index = value.isValid() ? findData(value) : -1;
    // With choices 1 and 2, setValue(7) shows no choice, yet value() still returns 7; an invalid
    // value leaves nothing kept.
    m_unlisted = index < 0 ? value : QVariant();
    setCurrentIndex(index);
}

QVariant ChoiceBox::value() const
{
    return currentIndex() >= 0 ? currentData() : m_unlisted;
}

void ChoiceBox::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        const bool wasEmpty = currentIndex() < 0;
        m_unlisted = QVariant();
        setCurrentIndex(-1);
        // setCurrentIndex(-1) on a box that is already empty emits nothing, so the signal is sent
        // by hand for watchFieldEdits.
        if (wasEmpty)
            emit currentIndexChanged(-1);  // the field counts as edited all the same
        return;
    }
    QComboBox::keyPressEvent(event);
}

DateField::DateField(QWidget *parent, const QString &objectName) : QDateEdit(parent)
{
    setObjectName(objectName);
    setDisplayFormat(run().shortDateFormat);
    setCalendarPopup(true);
    // The minimum date is the empty state: the special value text " " shows a blank for it, and
    // isEmpty compares against it.
    setMinimumDate(QDate(1752, 9, 14));
    setSpecialValueText(QStringLiteral(" "));
    setDate(minimumDate());
    keepCompact(this);
}

void DateField::setNullableDate(const QDate &date) { setDate(date.isValid() ? date : minimumDate()); }

QDate DateField::nullableDate() const { return isEmpty() ? QDate() : date(); }

void DateField::keyPressEvent(QKeyEvent *event)
{
    if (isReadOnly()) {
        QDateEdit::keyPressEvent(event);
        return;
    }
    const int key = event->key();
    if ((key == Qt::Key_Delete || key == Qt::Key_Backspace)
        && (isEmpty() || lineEdit()->selectedText() == lineEdit()->text())) {
        setDate(minimumDate());
        return;
    }
    // The first section of today's date is selected, so the digit the base class then handles
    // replaces that section.
    if (isEmpty() && key >= Qt::Key_0 && key <= Qt::Key_9) {
        setDate(QDate::currentDate());
        setSelectedSection(sectionAt(0));
    }
    QDateEdit::keyPressEvent(event);
}

void DateField::mousePressEvent(QMouseEvent *event)
{
    QDateEdit::mousePressEvent(event);
    // The pop-up of an empty field opens on today's month, not on the earliest date.
    if (isEmpty() && calendarWidget()) {
        const QDate today = QDate::currentDate();
        calendarWidget()->setCurrentPage(today.year(), today.month());
    }
}

QLineEdit *newTextField(QWidget *parent, const QString &objectName, int maxLength)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    edit->setMaxLength(maxLength);
    return edit;
}

void keepCompact(QWidget *field)
{
    field->setMinimumWidth(130);
    field->setSizePolicy(QSizePolicy::Fixed, field->sizePolicy().verticalPolicy());
}

QLineEdit *newColumnField(QWidget *parent, const QString &objectName, TdmAllData &data, const ColumnRef &column)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    limitToColumn(edit, data, column);
    return edit;
}

QPlainTextEdit *newColumnMemo(QWidget *parent, const QString &objectName, TdmAllData &data, const ColumnRef &column)
{
    auto *memo = new QPlainTextEdit(parent);
    memo->setObjectName(objectName);
    memo->setTabChangesFocus(true);
    limitToColumn(memo, data, column);
    return memo;
}

QGroupBox *StampFields::makeGroup(QWidget *parent)
{
    auto *group = new QGroupBox(QStringLiteral("Angelegt / Geändert"), parent);
    auto field = [group](const char *name) {
        // Stamp fields take at most 30 characters and cannot get focus, so tabbing skips them.
        QLineEdit *edit = newTextField(group, QLatin1String(name), 30);
        edit->setReadOnly(true);
        edit->setFocusPolicy(Qt::NoFocus);
        return edit;
    };
    m_createdOn = field("ANGELEGTAM");
    m_createdBy = field("BenAngelegt");
    m_changedOn = field("GEAENDERTAM");
    m_changedBy = field("BenGeaendert");
    auto *grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("Angelegt am:"), group), 0, 0);
    grid->addWidget(m_createdOn, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("von:"), group), 0, 2);
    grid->addWidget(m_createdBy, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Geändert am:"), group), 1, 0);
    grid->addWidget(m_changedOn, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("von:"), group), 1, 2);
    grid->addWidget(m_changedBy, 1, 3);
    return group;
}

void StampFields::show(const RecordStamps &stamps)
{
    const QString format = run().shortDateFormat;
    m_createdOn->setText(stamps.createdOn.toString(format));
    m_createdBy->setText(stamps.createdBy);
    m_changedOn->setText(stamps.changedOn.toString(format));
    m_changedBy->setText(stamps.changedBy);
}

void watchFieldEdits(QWidget *root, QObject *context, const std::function<void()> &edited)
{
    for (QLineEdit *edit : root->findChildren<QLineEdit *>()) {
        // Line edits inside spin boxes, date edits and combo boxes are skipped, because the value,
        // date and index signals below already report those changes once.
        if (!qobject_cast<QAbstractSpinBox *>(edit->parentWidget()) && !qobject_cast<QComboBox *>(edit->parentWidget()))
            QObject::connect(edit, &QLineEdit::textChanged, context, edited);
    }
    for (QPlainTextEdit *memo : root->findChildren<QPlainTextEdit *>())
        QObject::connect(memo, &QPlainTextEdit::textChanged, context, edited);
    for (QComboBox *box : root->findChildren<QComboBox *>())
        QObject::connect(box, &QComboBox::currentIndexChanged, context, edited);
    for (QSpinBox *spin : root->findChildren<QSpinBox *>())
        QObject::connect(spin, &QSpinBox::valueChanged, context, edited);
    for (QDoubleSpinBox *spin : root->findChildren<QDoubleSpinBox *>())
        QObject::connect(spin, &QDoubleSpinBox::valueChanged, context, edited);
    for (QDateEdit *date : root->findChildren<QDateEdit *>())
        QObject::connect(date, &QDateEdit::dateChanged, context, edited);
}

void makeFieldsReadOnly(QWidget *root)
{
    for (QLineEdit *edit : root->findChildren<QLineEdit *>())
        edit->setReadOnly(true);
    for (QPlainTextEdit *memo : root->findChildren<QPlainTextEdit *>())
        memo->setReadOnly(true);
    // QAbstractSpinBox covers the spin boxes and the date fields. Combo boxes and buttons are
    // disabled instead, having no read-only mode.
    for (QAbstractSpinBox *spin : root->findChildren<QAbstractSpinBox *>())
        spin->setReadOnly(true);
    for (QComboBox *box : root->findChildren<QComboBox *>())
        box->setEnabled(false);
    for (QAbstractButton *button : root->findChildren<QAbstractButton *>())
        button->setEnabled(false);
}

}

/*
 * Declares the one-value input dialog and the result structs returned by its modal helpers.
 */
#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;

namespace velmo {

// A small dialog asking for one text or whole number.
class TfrmStringInput : public QDialog
{
    Q_OBJECT
public:
    // NumberInput attaches an integer validator to the edit; TextInput accepts any text.
    enum InputType { TextInput = 0, NumberInput = 1 };

    TfrmStringInput(QWidget *parent, const QString &caption, const QString &label, const QString &value,
                    InputType type);
    QString text() const;

private:
    QLabel *m_label;
    QLineEdit *m_edit;
};

struct TextInputResult {
    bool accepted = false;
    QString text;
};
struct NumberInputResult {
    bool accepted = false;
    int number = 0;
};

TextInputResult inputText(QWidget *owner, const QString &caption, const QString &label, const QString &value);
NumberInputResult inputNumber(QWidget *owner, const QString &caption, const QString &label, int value);

}

#include "letters/ui/optionaldateedit.h"

namespace velmo {

namespace {
// The smallest date stands for "no date": the field shows its special value text instead.
const QDate kNoDate(1900, 1, 1);
}

OptionalDateEdit::OptionalDateEdit(QWidget *parent) : QDateEdit(parent)
{
    setMinimumDate(kNoDate);
    setSpecialValueText(QStringLiteral(" "));
}

void OptionalDateEdit::setOptionalDate(const QDate &date)
{
    setDate(date.isValid() && date > kNoDate ? date : kNoDate);
}

QDate OptionalDateEdit::optionalDate() const
{
    return date() == kNoDate ? QDate() : date();
}

}

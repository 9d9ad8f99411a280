#pragma once
#include <QDateEdit>

namespace velmo {

// A date field that can also show "no date" (an empty field), for date columns that may be null.
// It stays empty until the user picks a date; the empty field cannot be chosen again by the user.
class OptionalDateEdit : public QDateEdit
{
    Q_OBJECT

public:
    explicit OptionalDateEdit(QWidget *parent = nullptr);

    // An invalid date empties the field (as does a date up to 1 January 1900, which marks the empty field).
    void setOptionalDate(const QDate &date);
    // Invalid while the field is empty.
    QDate optionalDate() const;
};

}

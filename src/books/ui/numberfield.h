#pragma once
#include <QLineEdit>
#include <optional>

namespace velmo {

// A number field that may be empty: an empty field is no value (stored as NULL), which is not the same
// as 0. Takes digits, one decimal comma and a leading minus; shows at least `minDecimals` and at most
// `maxDecimals` decimals.
class NumberField : public QLineEdit
{
    Q_OBJECT
public:
    NumberField(QWidget *parent, const QString &objectName, int minDecimals = 2, int maxDecimals = 4);

    void setValue(std::optional<double> value);
    std::optional<double> value() const;

private:
    int m_minDecimals;
    int m_maxDecimals;
};

}

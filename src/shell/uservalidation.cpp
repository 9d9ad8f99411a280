/*
 * Checks the user's input in a fixed order and returns the first failure with the box to focus, or
 * a passed result with no field.
 */
#include "shell/uservalidation.h"

namespace velmo {

namespace {

QString mustHaveValue(const QString &fieldCaption)
{
    return QStringLiteral("Das Feld %1 muß einen Wert haben.").arg(fieldCaption);
}

}

UserValidation validateNewPassword(const QString &password, const QString &confirmation)
{
    static const QString passwordsEmpty = QStringLiteral("Paßwort und Paßwortbestätigung dürfen nicht leer sein!");
    // A box holding only blanks fails like an empty one, but the comparison below uses the text
    // exactly as typed.
    if (password.trimmed().isEmpty())
        return {UserField::Password, passwordsEmpty};
    if (confirmation.trimmed().isEmpty())
        return {UserField::PasswordConfirmation, passwordsEmpty};
    if (password != confirmation)
        return {UserField::Password, QStringLiteral("Paßwort und Paßwortbestätigung stimmen nicht überein!")};
    return {};
}

UserValidation validateUser(const UserInput &input)
{
    if (input.loginName.trimmed().isEmpty())
        return {UserField::LoginName, mustHaveValue(QStringLiteral("Login-Name"))};
    if (input.fullName.trimmed().isEmpty())
        return {UserField::FullName, mustHaveValue(QStringLiteral("Name"))};
    // Only truly empty boxes keep the stored password; a single blank sends the input to the full
    // check, which then fails.
    if (input.hasStoredPassword && input.password.isEmpty() && input.passwordConfirmation.isEmpty())
        return {};
    return validateNewPassword(input.password, input.passwordConfirmation);
}

}

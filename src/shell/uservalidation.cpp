#include "shell/uservalidation.h"

namespace velmo {

namespace {

QString mustHaveValue(const QString &fieldCaption)
{
    return QStringLiteral("Das Feld %1 muß einen Wert haben.").arg(fieldCaption);
}

}

UserValidation validateUser(const UserInput &input)
{
    static const QString passwordsEmpty = QStringLiteral("Paßwort und Paßwortbestätigung dürfen nicht leer sein!");
    if (input.loginName.trimmed().isEmpty())
        return {UserField::LoginName, mustHaveValue(QStringLiteral("Login-Name"))};
    if (input.fullName.trimmed().isEmpty())
        return {UserField::FullName, mustHaveValue(QStringLiteral("Name"))};
    if (input.hasStoredPassword && input.password.isEmpty() && input.passwordConfirmation.isEmpty())
        return {};
    if (input.password.isEmpty())
        return {UserField::Password, passwordsEmpty};
    if (input.passwordConfirmation.isEmpty())
        return {UserField::PasswordConfirmation, passwordsEmpty};
    if (input.password != input.passwordConfirmation)
        return {UserField::Password, QStringLiteral("Paßwort und Paßwortbestätigung stimmen nicht überein!")};
    return {};
}

}

#pragma once
#include <QString>

namespace velmo {

// The input boxes of the users window's page "Name" that a check can send the user back to.
enum class UserField { None, LoginName, FullName, Password, PasswordConfirmation };

struct UserInput {
    QString loginName;
    QString fullName;
    QString password;
    QString passwordConfirmation;
    bool hasStoredPassword = false;  // both boxes left empty keep it
};

// The first failing check, or none.
struct UserValidation {
    UserField focus = UserField::None;
    QString message;
    bool passed() const { return focus == UserField::None; }
};

// Checks a user's input before it is stored, in this order: login name, full name, both password
// boxes filled (the first, then the second), both boxes equal (letter case counts). A user who has a
// stored password keeps it when both boxes are left empty.
UserValidation validateUser(const UserInput &input);

// The password part of the check above for a password that must be set: both boxes filled (blanks alone do
// not count: passwords compare without the blanks around them), then equal.
UserValidation validateNewPassword(const QString &password, const QString &confirmation);

}

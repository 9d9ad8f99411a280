#pragma once
#include <QString>
#include <exception>

namespace velmo {

// An error that reached a place where nothing else could handle it (the event loop, the action of the
// progress window): traced with where it happened and shown with the common error message. The
// program goes on; whatever was committed stays.
void reportUnexpectedError(const QString &where, const std::exception &error);
void reportUnexpectedError(const QString &where);  // something that is not a std::exception

// "Es ist ein Fehler aufgetreten: …" with the error's own text.
QString unexpectedErrorMessage(const QString &detail);

}

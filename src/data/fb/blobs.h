#pragma once

// Reading and writing whole blobs; internal to src/data/fb.

#include <firebird/Interface.h>

#include <QByteArray>

namespace velmo::fb::detail {

ISC_QUAD writeBlob(Firebird::IAttachment *attachment, Firebird::ITransaction *transaction,
                   const QByteArray &content);

QByteArray readBlob(Firebird::IAttachment *attachment, Firebird::ITransaction *transaction,
                    const ISC_QUAD &id);

}

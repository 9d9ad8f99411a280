/*
 * Writes a byte array into a new blob, and reads a blob back into a byte array, in pieces of at
 * most MaxSegment bytes, within the caller's attachment and transaction. writeBlob returns the id
 * the server gives the new blob, and readBlob takes such an id to find the blob again.
 */
#include "data/fb/blobs.h"

#include "data/fb/fbapi.h"

#include <algorithm>

namespace velmo::fb::detail {

// Upper bound for each piece written; it also sizes the buffer that readBlob keeps on the stack.
static constexpr qsizetype MaxSegment = 32768;

ISC_QUAD writeBlob(Firebird::IAttachment *attachment, Firebird::ITransaction *transaction,
                   const QByteArray &content)
{
    Status status;
    ISC_QUAD id{};
    Ref<Firebird::IBlob> blob(attachment->createBlob(&status, transaction, &id, 0, nullptr));
    // Example: 70000 bytes go out as 32768, 32768 and 4464 bytes; empty content writes no segment
    // at all.
    for (qsizetype offset = 0; offset < content.size(); offset += MaxSegment) {
        const qsizetype length = std::min(MaxSegment, content.size() - offset);
        blob->putSegment(&status, unsigned(length), content.constData() + offset);
    }
    blob->close(&status);
    blob.take();  // close() released it
    return id;
}

QByteArray readBlob(Firebird::IAttachment *attachment, Firebird::ITransaction *transaction,
                    const ISC_QUAD &id)
{
    Status status;
    ISC_QUAD blobId = id;
    Ref<Firebird::IBlob> blob(attachment->openBlob(&status, transaction, &blobId, 0, nullptr));
    QByteArray content;
    char segment[MaxSegment];
    for (;;) {
        unsigned length = 0;
        const int result = blob->getSegment(&status, sizeof segment, segment, &length);
        // RESULT_SEGMENT means the segment did not fit the buffer and its rest comes with the next
        // call, so it is appended just like RESULT_OK; any other result, such as no more data,
        // ends the loop.
        if (result != Firebird::IStatus::RESULT_OK && result != Firebird::IStatus::RESULT_SEGMENT)
            break;
        content.append(segment, length);
    }
    blob->close(&status);
    blob.take();
    return content;
}

}

#pragma once

namespace velmo {

// How an editor window is opened: for a new record, on a given record, with the search first,
// on the record worked on last, or for a downloaded record.
enum class TEntryStatus { estNew, estOpen, estFind, estLast, estDownload };

}

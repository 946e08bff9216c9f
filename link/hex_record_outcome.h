#pragma once

namespace kl720 {

// How the reading of one ".h86" record ended.
enum class RecordOutcome {
    Record,
    Truncated,     // the file ends inside the record
    BadCharacter,  // neither "0" to "9" nor "A" to "Z"
    TooLong,       // a data record of more than 26 bytes: it would overrun the frame buffer
    UnknownType,   // a record type that no loader on the instrument knows
    StartAddress,  // types 03 and 05: nothing to program, neither sent nor answered
    // Found only by the check of the whole file before it is sent:
    BadChecksum,         // a record whose own checksum does not match its bytes
    BadExtendedAddress,  // an 02 or 04 record that names no page the loader can take
    MissingEndOfFile,    // the file ends without its end-of-file record
    DataAfterEnd,        // more than blanks and line ends after the end-of-file record
};

}  // namespace kl720

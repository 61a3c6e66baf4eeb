#pragma once

#include <string_view>

#include "HexRecord.h"
#include "base/Message.h"

namespace orvanta {

// Decodes one line of an Intel HEX file, without its line end, into `record` in a single pass.
// Returns why it is not a record, or an empty message. The checksum and what the record's type
// asks of it are the reader's to check.
Message decodeRecord(std::string_view line, HexRecord& record);

}  // namespace orvanta

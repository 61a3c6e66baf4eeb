#pragma once

#include <QString>
#include <chrono>
#include <cstdint>

#include "firmware/ReadResult.h"

namespace orvanta {

// "1:05", or "0:09".
QString clockText(std::chrono::milliseconds duration);

// What a file that was read holds, and what an update of it sends and takes, with its first
// warnings: the line under the path.
QString summarizeFirmware(const ReadResult& result);

}  // namespace orvanta

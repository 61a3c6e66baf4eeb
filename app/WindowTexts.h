#pragma once

#include <QString>

#include "bootloader/DeviceLookup.h"
#include "firmware/ReadResult.h"

namespace orvanta {

// The window's sentences about what the layers below found, in the user's language.
class WindowTexts {
public:
    // What a device search found, with what to do about it: for a tooltip and the status bar.
    static QString lookup(DeviceLookup lookup);
    // "line 126: checksum mismatch", or the reason alone when no line is concerned; for a file
    // that reads but holds nothing to send, that.
    static QString readingFailure(const ReadResult& result);
};

}  // namespace orvanta

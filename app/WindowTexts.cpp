#include "WindowTexts.h"

#include <cstdio>

#include "Translations.h"
#include "bootloader/CommandReport.h"
#include "firmware/ReadingTexts.h"

namespace orvanta {

QString WindowTexts::lookup(DeviceLookup lookup) {
    switch (lookup) {
        case DeviceLookup::Found:
            return tr("Bootloader found");
        case DeviceLookup::NotFound:
            return tr("No bootloader found: connect the Orvanta in bootloader mode");
        case DeviceLookup::NoAccess:
            return tr(
                "The bootloader cannot be opened: no access rights. See \"Access rights\" in the README.");
        case DeviceLookup::NotBootloader:
            return tr("The device with the bootloader's USB IDs is not an Orvanta bootloader");
        case DeviceLookup::Busy:
            return tr("The bootloader is busy: another update is running");
        case DeviceLookup::LockFailed:
            return tr("The bootloader cannot be locked for this update");
    }
    return {};
}

QString WindowTexts::readingFailure(const ReadResult& result) {
    if (result.ok) {
        char offset[16];
        std::snprintf(offset, sizeof offset, "%#x", kFirstSentOffset);
        return translated(message(kNothingToWrite, {offset}));
    }
    if (result.line == 0) return translated(result.failure);
    return translated(message(kReadingFailureOnLine,
                              {std::to_string(result.line), translated(result.failure).toStdString()}));
}

}  // namespace orvanta

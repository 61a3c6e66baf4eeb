/*
 * Words device search results and reading failures for display, translating each part before
 * joining them.
 */
#include "WindowTexts.h"

#include <cstdio>

#include "Translations.h"
#include "bootloader/UpdateRange.h"
#include "firmware/ReadingTexts.h"

namespace orvanta {

QString WindowTexts::lookup(DeviceLookup lookup) {
    // The layer's sentence, with what to do where there is something, begun as a sentence begins.
    QString text = translated(lookupText(lookup));
    if (lookup == DeviceLookup::NotFound || lookup == DeviceLookup::NoAccess) {
        const auto& advice = lookup == DeviceLookup::NotFound ? kLookupNotFoundAdvice : kLookupNoAccessAdvice;
        // The translated finding becomes an argument of the advice sentence, so translators can
        // place it freely.
        text = translated(message(advice, {text.toStdString()}));
    }
    // An empty text has no first character to change.
    if (!text.isEmpty()) text[0] = text[0].toUpper();
    return text;
}

QString WindowTexts::readingFailure(const ReadResult& result) {
    // A reading that succeeded comes here only for want of data to send.
    if (result.ok) return translated(nothingToWrite());
    if (result.line == 0) return translated(result.failure);
    // Arguments are inserted as they are, so the reason must be translated beforehand.
    return translated(message(kReadingFailureOnLine,
                              {std::to_string(result.line), translated(result.failure).toStdString()}));
}

}  // namespace orvanta

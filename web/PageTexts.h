/*
 * Holds the page's sentences as constants, with "page" as their translation context. orvanta_texts
 * hands them to the script under short names, so a new sentence also needs a row in its table. The
 * script looks a sentence up by context and text, so a changed wording needs its translations
 * changed with it.
 */
#pragma once

#include "base/Message.h"

namespace orvanta::web {

// The page's own sentences; the window's it shares are the layers' (the reading's, the update's,
// the summary's). All are translated from translations/*.ts.
inline constexpr MessageText kPageTitle = ORVANTA_TEXT("page", "Orvanta Updater");
inline constexpr MessageText kPageIntro =
    ORVANTA_TEXT("page", "Updates the firmware of an Orvanta in bootloader mode from an Intel HEX file.");
inline constexpr MessageText kPageFile = ORVANTA_TEXT("page", "Firmware file");
inline constexpr MessageText kPageDrop = ORVANTA_TEXT("page", "Choose or drop an Intel HEX file");
inline constexpr MessageText kPageNotHex =
    ORVANTA_TEXT("page", "Not an Intel HEX file: %1 (the name must end in .hex)");
inline constexpr MessageText kPageSha256 = ORVANTA_TEXT("page", "SHA-256 of the file: %1");
inline constexpr MessageText kPageConnect = ORVANTA_TEXT("page", "Connect bootloader");
inline constexpr MessageText kPageUpdate = ORVANTA_TEXT("page", "Update Orvanta");
// The button only raises stopRequests; the update ends at its next block or pause, not at the
// click itself.
inline constexpr MessageText kPageStop = ORVANTA_TEXT("page", "Stop");
inline constexpr MessageText kPagePresent = ORVANTA_TEXT("page", "Bootloader present");
inline constexpr MessageText kPageAbsent = ORVANTA_TEXT("page", "No bootloader connected");
inline constexpr MessageText kPageValid = ORVANTA_TEXT("page", "Firmware file valid");
inline constexpr MessageText kPageNoValidFile = ORVANTA_TEXT("page", "No valid firmware file");
inline constexpr MessageText kPageProgress = ORVANTA_TEXT("page", "Blocks written");
inline constexpr MessageText kPageTime = ORVANTA_TEXT("page", "%1 elapsed, about %2 left");
inline constexpr MessageText kPageTook = ORVANTA_TEXT("page", "Done in %1");
inline constexpr MessageText kPageStopped = ORVANTA_TEXT("page", "Stopped ... %1");
inline constexpr MessageText kPageDetails = ORVANTA_TEXT("page", "Details");
inline constexpr MessageText kPageSaveDetails = ORVANTA_TEXT("page", "Save details");
inline constexpr MessageText kPageNoWebHid = ORVANTA_TEXT(
    "page",
    "This browser cannot reach USB devices: it has no WebHID. Chrome, Edge and Opera on macOS, Windows, "
    "Linux and ChromeOS have it. Firmware files are still read and checked here.");
// Browsers offer WebHID only in a secure context, so a capable browser on plain http also appears
// to lack it.
inline constexpr MessageText kPageInsecure = ORVANTA_TEXT(
    "page", "USB devices can be reached only from a secure page: open it over https, or from localhost.");
inline constexpr MessageText kPageLeave =
    ORVANTA_TEXT("page", "An update is running: leaving the page now would leave the Orvanta half-written.");
// DeviceLock::acquire grants every request in the page, so this case comes from the page's own
// lock across tabs.
inline constexpr MessageText kPageOtherTab =
    ORVANTA_TEXT("page", "Another tab is updating this bootloader: wait until it has finished.");
// orvanta_read fills the same image that a running update sends from, and the update yields to the
// browser in its pauses: a reading then would change the blocks still to come.
inline constexpr MessageText kPageWaitForUpdate =
    ORVANTA_TEXT("page", "Wait until the update has finished before reading another file.");
// Closing the browser's device chooser without a choice yields an empty list, not a device.
inline constexpr MessageText kPageNoneChosen = ORVANTA_TEXT("page", "No bootloader was chosen.");

}  // namespace orvanta::web

/*
 * Shows progress on the error stream: a bar redrawn in place on a terminal, otherwise one line
 * when the last block is written. A status message closes the bar first, so that it starts on a
 * line of its own.
 */
#include "ProgressPrinter.h"

#include <string>

namespace orvanta::cli {

void ProgressPrinter::statusChanged(std::string_view status) {
    endBar();
    if (status == kStatusDone) {
        console_.out << status << '\n' << std::flush;
    } else {
        console_.err << status << '\n' << std::flush;
    }
}

void ProgressPrinter::blocksWritten(std::uint32_t sent, std::uint32_t total) {
    if (!console_.errIsTerminal) {
        if (sent == total) console_.err << "Wrote " << total << " blocks\n" << std::flush;
        return;
    }
    // Computed in 64 bits so that 100 * sent cannot overflow; `total` must not be zero. 50 of 200
    // blocks give 25% and 10 of the 40 marks.
    const int percent = static_cast<int>(100ull * sent / total);
    if (percent == shownPercent_ && sent != total) return;
    shownPercent_ = percent;
    constexpr int kWidth = 40;
    const int filled = percent * kWidth / 100;
    console_.err << "\r[" << std::string(static_cast<std::size_t>(filled), '#')
                 << std::string(static_cast<std::size_t>(kWidth - filled), '-') << "] " << percent << "%  " << sent
                 << '/' << total << " blocks" << std::flush;
    barShown_ = true;
}

void ProgressPrinter::endBar() {
    if (barShown_) console_.err << '\n';
    barShown_ = false;
    shownPercent_ = -1;
}

}  // namespace orvanta::cli

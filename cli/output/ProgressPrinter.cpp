/*
 * Prints one update's statuses and block counts, as a bar redrawn on its own line or as plain
 * lines. The width chosen in the constructor selects between them, 0 meaning no bar. Each new
 * status first flushes the diagnostics and closes an open bar, so that its text starts on a fresh
 * line.
 */
#include "ProgressPrinter.h"

#include <algorithm>
#include <string>

#include "DiagnosticLines.h"
#include "base/CountText.h"

namespace orvanta::cli {

namespace {

// "[", "] ", and "100%  18542/18542 blocks" at the most, with a column to spare.
constexpr int kBarFrame = 3 + 25 + 1;
constexpr int kWidestBar = 40;
constexpr int kNarrowestBar = 10;

// A terminal of unknown width is taken as 80 columns, which gives the full 40. With 50 columns the
// bar gets 50 - 29 = 21; with 38 only 9 would be left, so there is none.
int barWidthFor(const Terminal& terminal) {
    if (!terminal.isTerminal) return 0;
    const int columns = terminal.columns > 0 ? terminal.columns : 80;
    const int width = std::min(kWidestBar, columns - kBarFrame);
    return width >= kNarrowestBar ? width : 0;
}

}  // namespace

// With --json the bar is off: a line per step.
ProgressPrinter::ProgressPrinter(ToolContext& context)
    : context_(context), barWidth_(context.json ? 0 : barWidthFor(context.errTerminal)) {}

void ProgressPrinter::statusChanged(const MessageText& status) {
    flushDiagnostics(context_);  // the step before ends here
    endBar();
    // Compared by address: a copy of kStatusDone would go to the error stream.
    if (&status == &kStatusDone) {
        context_.lines() << status.text << '\n' << std::flush;
    } else {
        context_.err << status.text << '\n' << std::flush;
    }
}

void ProgressPrinter::blocksWritten(std::uint32_t sent, std::uint32_t total) {
    if (barWidth_ == 0) {
        if (sent == total)
            context_.err << "Wrote " << countText(total, "block", "blocks") << '\n' << std::flush;
        return;
    }
    if (!steps_.next(sent, total)) return;
    const int percent = steps_.percent();
    // Rounded down: 37% of 40 is 14 marks, and only 100% fills the bar.
    const int filled = percent * barWidth_ / 100;
    context_.err << "\r[" << std::string(static_cast<std::size_t>(filled), '#')
                 << std::string(static_cast<std::size_t>(barWidth_ - filled), '-') << "] " << percent << "%  "
                 << sent << '/' << countText(total, "block", "blocks") << std::flush;
    barShown_ = true;
}

void ProgressPrinter::pausing() { flushDiagnostics(context_); }

void ProgressPrinter::endBar() {
    if (barShown_) context_.err << '\n';
    barShown_ = false;
    // The next step counts its blocks from the start again.
    steps_.restart();
}

}  // namespace orvanta::cli

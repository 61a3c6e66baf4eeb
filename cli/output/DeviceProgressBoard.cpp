/*
 * Turns the callbacks of several concurrent updates into one shared display on the error stream.
 * Each device has an observer that knows its index and passes new states to show(), which stores
 * them and prints under the context's lock. Whether the board is redrawn in place or written line
 * by line is settled once, in the constructor.
 */
#include "DeviceProgressBoard.h"

#include <algorithm>

#include "DiagnosticLines.h"
#include "ShownText.h"
#include "base/CountText.h"
#include "bootloader/PercentSteps.h"

namespace orvanta::cli {

namespace {

// The longest state a line shows: "Writing new Firmware to Orvanta ...".
constexpr std::size_t kLongestState = std::string_view(kStatusWriting.text).size();

// Sizes are in bytes, and the 2 is the ": " between path and state. Both comparisons are strict:
// every line ends in a newline, so the cursor rests one row below the board, and 24 rows hold at
// most 23 devices.
bool fitsInPlace(const Terminal& terminal, const std::vector<std::string>& paths) {
    if (!terminal.isTerminal || terminal.columns <= 0 || terminal.rows <= 0) return false;
    std::size_t longestPath = 0;
    for (const auto& path : paths) longestPath = std::max(longestPath, path.size());
    // A line that wraps, or a board taller than the screen, would be redrawn over the wrong rows.
    return paths.size() < static_cast<std::size_t>(terminal.rows) &&
           longestPath + 2 + kLongestState < static_cast<std::size_t>(terminal.columns);
}

std::vector<std::string> shownPaths(const std::vector<std::string>& paths) {
    std::vector<std::string> shownAll;
    for (const auto& path : paths) shownAll.push_back(shown(path));
    return shownAll;
}

}  // namespace

class DeviceProgressBoard::DeviceObserver : public UpdateObserver {
public:
    DeviceObserver(DeviceProgressBoard& board, std::size_t index) : board_(board), index_(index) {}

    // The diagnostics go out first, so that those of the step before precede the new status. Both
    // calls take the context's lock themselves, one after the other.
    void statusChanged(const MessageText& status) override {
        flushDiagnostics(board_.context_);
        board_.show(index_, status.text, true);
    }
    void pausing() override { flushDiagnostics(board_.context_); }

    void blocksWritten(std::uint32_t sent, std::uint32_t total) override {
        // Calls that bring no new step are dropped before any text is built or the lock is taken.
        if (!steps_.next(sent, total)) return;
        if (sent == total) return board_.show(index_, "Wrote " + countText(total, "block", "blocks"), true);
        board_.show(index_,
                    std::to_string(steps_.percent()) + "%  " + std::to_string(sent) + '/' +
                        countText(total, "block", "blocks"),
                    false);
    }

private:
    DeviceProgressBoard& board_;
    std::size_t index_;
    PercentSteps steps_;
};

// The members are initialised in the order the class declares them: states_ and inPlace_ both read
// paths_, which therefore has to stay ahead of them.
DeviceProgressBoard::DeviceProgressBoard(ToolContext& context, std::vector<std::string> paths)
    : context_(context),
      paths_(shownPaths(paths)),
      states_(paths_.size(), "waiting"),
      inPlace_(!context.json && fitsInPlace(context.errTerminal, paths_)) {
    for (std::size_t i = 0; i < paths_.size(); ++i)
        observers_.push_back(std::make_unique<DeviceObserver>(*this, i));
}

DeviceProgressBoard::~DeviceProgressBoard() = default;

UpdateObserver& DeviceProgressBoard::observer(std::size_t index) { return *observers_[index]; }

// With asLine false, a state appears only on a board redrawn in place; line by line, percentages
// would flood the output.
void DeviceProgressBoard::show(std::size_t index, const std::string& state, bool asLine) {
    std::lock_guard guard(context_.lock);
    states_[index] = state;
    if (!inPlace_) {
        if (asLine) context_.err << paths_[index] << ": " << state << '\n' << std::flush;
        return;
    }
    // Back to the first device's line, then every line anew.
    if (drawn_) context_.err << "\033[" << paths_.size() << 'F';
    // Each row is cleared before it is written, or a shorter state would leave the tail of a
    // longer one behind.
    for (std::size_t i = 0; i < paths_.size(); ++i)
        context_.err << "\033[2K" << paths_[i] << ": " << states_[i] << '\n';
    context_.err << std::flush;
    drawn_ = true;
}

}  // namespace orvanta::cli

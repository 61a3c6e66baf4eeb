/*
 * Shows the progress of several updates together on err. Each device has an observer tied to its
 * index, and the observers all end in show(), which stores the state and prints under one mutex,
 * so that updates on different threads do not mix their output. A terminal gets the whole block
 * redrawn; other output gets only the states marked as lines.
 */
#include "DeviceProgressBoard.h"

namespace orvanta::cli {

// The last percentage is kept outside the board's mutex, so one observer must not be called from
// two threads at once.
class DeviceProgressBoard::DeviceObserver : public UpdateObserver {
public:
    DeviceObserver(DeviceProgressBoard& board, std::size_t index) : board_(board), index_(index) {}

    void statusChanged(std::string_view status) override { board_.show(index_, std::string(status), true); }

    void blocksWritten(std::uint32_t sent, std::uint32_t total) override {
        // The product is formed in 64 bits, as 100 * sent can exceed 32. 3 of 8 blocks give 300 /
        // 8 = 37. The total must not be 0.
        const int percent = static_cast<int>(100ull * sent / total);
        // Of 1000 blocks, about ten calls share a percentage and only the first is shown. The last
        // block always passes.
        if (percent == shownPercent_ && sent != total) return;
        shownPercent_ = percent;
        if (sent == total) return board_.show(index_, "Wrote " + std::to_string(total) + " blocks", true);
        board_.show(index_, std::to_string(percent) + "%  " + std::to_string(sent) + '/' + std::to_string(total) + " blocks",
                    false);
    }

private:
    DeviceProgressBoard& board_;
    std::size_t index_;
    int shownPercent_ = -1;
};

// The sizes are taken from paths_ because the parameter has been moved from; paths_ must therefore
// be declared before states_.
DeviceProgressBoard::DeviceProgressBoard(Console& console, std::vector<std::string> paths)
    : console_(console), paths_(std::move(paths)), states_(paths_.size(), "waiting") {
    // Each observer refers to this board, so the board must stay in place while updates run.
    for (std::size_t i = 0; i < paths_.size(); ++i) observers_.push_back(std::make_unique<DeviceObserver>(*this, i));
}

DeviceProgressBoard::~DeviceProgressBoard() = default;

UpdateObserver& DeviceProgressBoard::observer(std::size_t index) { return *observers_[index]; }

void DeviceProgressBoard::show(std::size_t index, const std::string& state, bool asLine) {
    std::lock_guard guard(mutex_);
    states_[index] = state;
    if (!console_.errIsTerminal) {
        if (asLine) console_.err << paths_[index] << ": " << state << '\n' << std::flush;
        return;
    }
    // Back to the first device's line, then every line anew.
    if (drawn_) console_.err << "\033[" << paths_.size() << 'F';
    // Each line is cleared first, or a shorter state would leave the end of a longer one. The
    // cursor ends below the block, where the next redraw counts its way back from.
    for (std::size_t i = 0; i < paths_.size(); ++i) console_.err << "\033[2K" << paths_[i] << ": " << states_[i] << '\n';
    console_.err << std::flush;
    drawn_ = true;
}

}  // namespace orvanta::cli

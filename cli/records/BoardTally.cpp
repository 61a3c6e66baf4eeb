/*
 * Keeps one result per board, from which the counts and the summary line are worked out on demand.
 * Devices that are not bootloaders are never entered, so they cannot keep allDone() from being
 * true.
 */
#include "BoardTally.h"

#include <algorithm>

namespace orvanta::cli {

void BoardTally::add(const std::string& board, const DeviceOutcome& outcome) {
    using Kind = DeviceOutcome::Kind;
    if (outcome.kind == Kind::NotUpdated && outcome.update.lookup == DeviceLookup::NotBootloader) return;
    const Kind kind = outcome.kind == Kind::Stopped ? Kind::Failed : outcome.kind;
    // try_emplace leaves an existing entry alone: Failed followed by NotUpdated stays Failed, and
    // a later Done replaces it.
    const auto [entry, added] = boards_.try_emplace(board, kind);
    // An appearance that never reached the board says nothing of what an earlier update did.
    if (!added && kind != Kind::NotUpdated) entry->second = kind;
}

int BoardTally::count(DeviceOutcome::Kind kind) const {
    return static_cast<int>(std::count_if(boards_.begin(), boards_.end(),
                                          [kind](const auto& board) { return board.second == kind; }));
}

std::string BoardTally::text() const {
    return std::to_string(done()) + " done, " + std::to_string(failed()) + " failed, " +
           std::to_string(notUpdated()) + " not updated";
}

}  // namespace orvanta::cli

#include "DiagnosticLines.h"

#include <memory>

namespace orvanta::cli {

DiagnosticSink diagnosticSink(bool verbose, ToolContext& context) {
    if (!verbose) return {};
    // Buffered: a line each record would otherwise be a write each. The output goes out when the
    // buffer fills, at the end of each step and before each pause (flushDiagnostics), and at exit.
    return [&context](std::string_view text) {
        std::lock_guard guard(context.lock);
        context.lines() << text;
    };
}

DiagnosticSink deviceDiagnosticSink(bool verbose, ToolContext& context, const std::string& path) {
    if (!verbose) return {};
    // A command writes its request and its outcome as two pieces of one line.
    auto unfinished = std::make_shared<std::string>();
    return [&context, path, unfinished](std::string_view text) {
        unfinished->append(text);
        const auto end = unfinished->rfind('\n');
        if (end == std::string::npos) return;
        std::string lines;
        for (std::size_t from = 0; from <= end;) {
            const std::size_t to = unfinished->find('\n', from);
            lines += path + ": " + unfinished->substr(from, to + 1 - from);
            from = to + 1;
        }
        unfinished->erase(0, end + 1);
        std::lock_guard guard(context.lock);
        context.lines() << lines;
    };
}

void flushDiagnostics(ToolContext& context) {
    std::lock_guard guard(context.lock);
    context.lines().flush();
}

}  // namespace orvanta::cli

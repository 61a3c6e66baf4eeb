#pragma once

#include <string>
#include <vector>

// Marks an English sentence for the window's translations, where Qt's lupdate reads it as
// QT_TRANSLATE_NOOP(context, text). The front ends show it in English, or translated.
#define ORVANTA_TEXT(context, text) \
    ::orvanta::MessageText { context, text, nullptr }
// The same for a sentence with a count: `text` holds "%n" and is its form for any count but
// one, `one` its English form for one. lupdate reads it as QT_TRANSLATE_N_NOOP3, whose third
// part becomes the translator's hint.
#define ORVANTA_COUNTED_TEXT(context, text, one) \
    ::orvanta::MessageText { context, text, one }

namespace orvanta {

// One of the tools' sentences, in English: "%1", "%2" ... stand for its arguments, "%n" for its
// count. Lives as long as the program.
struct MessageText {
    const char* context;
    const char* text;
    const char* one;  // with a count: the English for a count of one; nullptr otherwise
};

// A sentence with the values that fill it, kept apart so that a front end can translate it.
struct Message {
    const MessageText* text = nullptr;
    std::vector<std::string> args;
    long long count = -1;  // -1: the sentence has no count

    bool empty() const { return text == nullptr; }
    bool operator==(const Message&) const = default;
    // The sentence in English, its arguments and count filled in.
    std::string english() const;
};

Message message(const MessageText& text, std::vector<std::string> args = {});
Message countedMessage(const MessageText& text, long long count, std::vector<std::string> args = {});

// Fills "%1" ... "%9" of `text` with `args`, and "%n" with `count` when it is not -1.
std::string fillIn(const std::string& text, const std::vector<std::string>& args, long long count);

}  // namespace orvanta

/*
 * Pairs sentences with their values and renders them in English.
 */
#include "Message.h"

namespace orvanta {

Message message(const MessageText& text, std::vector<std::string> args) {
    // Keeps a pointer to `text`, which must therefore outlive the message.
    return {&text, std::move(args), -1};
}

Message countedMessage(const MessageText& text, long long count, std::vector<std::string> args) {
    return {&text, std::move(args), count};
}

std::string fillIn(const std::string& text, const std::vector<std::string>& args, long long count) {
    std::string filled;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        // One digit is read, so "%10" is "%1" followed by "0". A placeholder without an argument
        // stays as written: "%1 of %2" with only "a" gives "a of %2". Inserted arguments are not
        // scanned again.
        if (text[i] == '%' && next >= '1' && next <= '9' &&
            static_cast<std::size_t>(next - '1') < args.size()) {
            filled += args[static_cast<std::size_t>(next - '1')];
            ++i;
        } else if (text[i] == '%' && next == 'n' && count >= 0) {
            filled += std::to_string(count);
            ++i;
        } else {
            filled += text[i];
        }
    }
    return filled;
}

std::string Message::english() const {
    if (text == nullptr) return {};
    // A sentence without a separate singular form uses its general text for one too.
    const char* form = count == 1 && text->one != nullptr ? text->one : text->text;
    return fillIn(form, args, count);
}

}  // namespace orvanta

#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/Message.h"

namespace orvanta::web {

// JSON for the page's script, written by hand: the page's build has no JSON library.
class JsonText {
public:
    JsonText& field(std::string_view key, std::string_view value);
    // Text, never a pointer taken for a truth value.
    JsonText& field(std::string_view key, const char* value) { return field(key, std::string_view(value)); }
    JsonText& field(std::string_view key, const std::string& value) {
        return field(key, std::string_view(value));
    }
    JsonText& field(std::string_view key, long long value);
    JsonText& field(std::string_view key, bool value);
    // A sentence the script translates: {"context", "text", "one", "args", "count"}.
    JsonText& field(std::string_view key, const Message& value);
    JsonText& field(std::string_view key, const std::vector<Message>& values);
    // Already JSON.
    JsonText& raw(std::string_view key, std::string_view json);

    std::string text() const { return "{" + body_ + "}"; }

    static std::string quoted(std::string_view text);
    // {"context", "text", "one"}: a sentence as the script looks it up.
    static JsonText of(const MessageText& text);
    static std::string of(const Message& message);

private:
    JsonText& add(std::string_view key, const std::string& json);

    std::string body_;
};

}  // namespace orvanta::web

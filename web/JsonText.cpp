/*
 * Writes a JSON object member by member. body_ holds the members without their braces, which
 * text() adds, so an object can be read out at any point. The field overloads turn their value
 * into JSON and pass it to add, which places the commas; raw passes its text on unchanged, which
 * is how nested objects and arrays get in.
 */
#include "JsonText.h"

#include <cstdio>

namespace orvanta::web {

std::string JsonText::quoted(std::string_view text) {
    std::string json = "\"";
    for (const char c : text) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and wrongly pass the
        // test for control characters.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (byte < 0x20) {
            // Six characters and the terminator need 7 bytes.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            json += escaped;
        } else {
            json += c;  // UTF-8 passes as it is; the script decodes it
        }
    }
    return json + '"';
}

std::string JsonText::of(const Message& message) {
    if (message.text == nullptr) return "null";
    std::string args = "[";
    // A size of 1 means only the bracket is there, so the first item gets no comma.
    for (const auto& arg : message.args) args += (args.size() > 1 ? "," : "") + quoted(arg);
    args += ']';
    return of(*message.text).raw("args", args).field("count", message.count).text();
}

JsonText JsonText::of(const MessageText& text) {
    JsonText object;
    object.field("context", text.context).field("text", text.text);
    // Without a "one" form the key is left out, not written as null.
    if (text.one != nullptr) object.field("one", text.one);
    return object;
}

JsonText& JsonText::add(std::string_view key, const std::string& json) {
    // Keys are not compared: adding one twice writes it twice.
    if (!body_.empty()) body_ += ',';
    body_ += quoted(key) + ':' + json;
    return *this;
}

JsonText& JsonText::field(std::string_view key, std::string_view value) { return add(key, quoted(value)); }
JsonText& JsonText::field(std::string_view key, long long value) { return add(key, std::to_string(value)); }
JsonText& JsonText::field(std::string_view key, bool value) { return add(key, value ? "true" : "false"); }
JsonText& JsonText::field(std::string_view key, const Message& value) { return add(key, of(value)); }

JsonText& JsonText::field(std::string_view key, const std::vector<Message>& values) {
    std::string list = "[";
    for (const auto& value : values) list += (list.size() > 1 ? "," : "") + of(value);
    return add(key, list + ']');
}

JsonText& JsonText::raw(std::string_view key, std::string_view json) { return add(key, std::string(json)); }

}  // namespace orvanta::web

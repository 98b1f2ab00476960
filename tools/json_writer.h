// A small JSON writer for cgmtool's --json output: objects, arrays, strings,
// numbers, booleans and null, always well formed. Containers are written one
// item per line, or on one line when opened compact.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cgmtool {

// `bytes` as a JSON string literal, quotes included. Bytes outside printable
// ASCII are written as \u00NN (the byte's value), so any input gives valid JSON.
std::string jsonString(std::string_view bytes);
// UTF-8 `text` as a JSON string literal: its characters as they are, the
// control characters escaped.
std::string jsonUtf8String(std::string_view text);

// Text that is already Unicode, written as UTF-8 rather than byte by byte.
struct Utf8Text {
    std::string_view text;
};

class JsonWriter {
public:
    // Appends to `out`; the caller may take what has been written at any time.
    explicit JsonWriter(std::string& out) : out_(out) {}

    void beginObject(bool compact = false);
    void endObject();
    void beginArray(bool compact = false);
    void endArray();
    void key(std::string_view name);

    void value(std::string_view text);
    void value(const char* text) { value(std::string_view(text)); }
    void value(int64_t number);
    void value(int32_t number) { value(static_cast<int64_t>(number)); }
    void value(uint32_t number) { value(static_cast<int64_t>(number)); }
    void value(float number);  // null when not finite
    void value(bool flag);
    void value(Utf8Text text);
    void null();

    template <typename T>
    void field(std::string_view name, const T& content)
    {
        key(name);
        value(content);
    }
    void nullField(std::string_view name)
    {
        key(name);
        null();
    }

private:
    struct Level {
        bool compact;
        bool empty;
    };

    void beforeItem();
    void open(char bracket, bool compact);
    void close(char bracket);
    void newline();

    std::string& out_;
    std::vector<Level> levels_;
    bool afterKey_ = false;
};

}  // namespace cgmtool

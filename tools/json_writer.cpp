/*
 * Appends JSON to the caller's string as calls arrive, using a stack of open containers to decide
 * commas, line breaks and indentation. Keys, values and opening brackets all go through
 * beforeItem(), which writes whatever must separate them from the previous item. Calls must nest:
 * each begin needs its matching end, and inside an object key() comes before every value.
 */
#include "tools/json_writer.h"

#include <cmath>

#include "tools/text_format.h"

namespace cgmtool {

namespace {

// Bytes outside printable ASCII as \u00NN, or, in UTF-8 text, only the control characters.
std::string quoted(std::string_view bytes, bool utf8)
{
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out = "\"";
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '"' || byte == '\\') {
            out += '\\';
            out += c;
        } else if (byte == '\n') {
            out += "\\n";
        } else if (byte == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7F || (byte > 0x7F && !utf8)) {
            out += "\\u00";
            out += HEX[byte >> 4];
            out += HEX[byte & 0xF];
        } else {
            out += c;
        }
    }
    out += '"';
    return out;
}

}  // namespace

std::string jsonString(std::string_view bytes)
{
    return quoted(bytes, false);
}

std::string jsonUtf8String(std::string_view text)
{
    return quoted(text, true);
}

void JsonWriter::newline()
{
    out_ += '\n';
    out_.append(levels_.size() * 2, ' ');
}

void JsonWriter::beforeItem()
{
    // A value following its key stays on the key's line, and the key has already written the
    // comma.
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (levels_.empty())
        return;
    Level& level = levels_.back();
    if (!level.empty)
        out_ += level.compact ? ", " : ",";
    if (!level.compact)
        newline();
    level.empty = false;
}

void JsonWriter::open(char bracket, bool compact)
{
    beforeItem();
    out_ += bracket;
    // Compactness is inherited, since a line break inside a one-line container would split it.
    const bool insideCompact = !levels_.empty() && levels_.back().compact;
    levels_.push_back({compact || insideCompact, true});
}

void JsonWriter::close(char bracket)
{
    // Copied because pop_back() destroys the element. Popping first also makes newline() indent
    // the bracket at the parent's depth; an empty container closes as {} or [].
    const Level level = levels_.back();
    levels_.pop_back();
    if (!level.compact && !level.empty)
        newline();
    out_ += bracket;
    if (levels_.empty())
        out_ += '\n';
}

void JsonWriter::beginObject(bool compact)
{
    open('{', compact);
}
void JsonWriter::endObject()
{
    close('}');
}
void JsonWriter::beginArray(bool compact)
{
    open('[', compact);
}
void JsonWriter::endArray()
{
    close(']');
}

void JsonWriter::key(std::string_view name)
{
    beforeItem();
    out_ += jsonString(name);
    out_ += ": ";
    afterKey_ = true;
}

void JsonWriter::value(std::string_view text)
{
    beforeItem();
    out_ += jsonString(text);
}

void JsonWriter::value(int64_t number)
{
    beforeItem();
    out_ += std::to_string(number);
}

void JsonWriter::value(float number)
{
    beforeItem();
    // JSON has no notation for NaN or infinity.
    out_ += std::isfinite(number) ? formatNumber(number) : "null";
}

void JsonWriter::value(Utf8Text text)
{
    beforeItem();
    out_ += jsonUtf8String(text.text);
}

void JsonWriter::value(bool flag)
{
    beforeItem();
    out_ += flag ? "true" : "false";
}

void JsonWriter::null()
{
    beforeItem();
    out_ += "null";
}

}  // namespace cgmtool

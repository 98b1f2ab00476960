// What the metafile says, made inert in the document: characters escaped,
// those XML 1.0 forbids dropped, identifiers made valid names, and links kept
// only where they cannot run anything.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cgmsvg {

// Whether XML 1.0 allows the code point in a document.
bool xmlAllows(uint32_t codePoint);

// Appends a code point of drawn text as UTF-8, escaped for text and attribute
// values alike; control characters, surrogates and what XML forbids are dropped.
void putTextCharacter(std::string& out, uint32_t codePoint);

// Appends bytes of the metafile (UTF-8 where they decode as it, else Latin-1
// bytes) escaped for text and attribute values alike. A byte that is neither
// becomes U+FFFD; control characters but tab become spaces.
void putEscaped(std::string& out, std::string_view bytes);
std::string escaped(std::string_view bytes);

// A valid XML id made of `text`: letters, digits, '-', '_' and '.' kept, every
// other character '_', a leading non-letter prefixed with '_'.
std::string xmlId(std::string_view text);

// The link a document may keep: an http, https or mailto URI, a relative
// reference or a fragment, without the whitespace and control characters a
// browser would strip; nothing for any other scheme.
std::optional<std::string> safeHref(std::string_view uri);

}  // namespace cgmsvg

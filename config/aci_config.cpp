/*
 * Reads a configuration document into a Config and refuses elements and attributes it does not
 * know instead of skipping them. readConfigFile hands a file's bytes to parseConfig, which has
 * libxml2 build a tree and then walks it from readRoot down, roughly one function to an element.
 * These functions return an optional Fault, where an empty one means success, and the first fault
 * ends the walk. The half-filled Config is then dropped, so a caller gets a whole configuration or
 * none.
 */
#include "config/aci_config.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

namespace aci {

namespace {

// A text of exactly 1048576 bytes is still taken; one byte more is refused.
constexpr std::streamsize MAX_FILE_BYTES = 1 << 20;  // a configuration is a few lines

// Read as a local file and nothing else: no network, no DTD, entities left as
// references (and then refused), nothing on standard error.
constexpr int PARSE_OPTIONS = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

struct DocumentFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct ContextFree {
    void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};
using Document = std::unique_ptr<xmlDoc, DocumentFree>;

// A fault found in the document, with the node it is at.
struct Fault {
    // Borrowed from the tree, so it may be read only while the Document lives. A fault in an
    // attribute points at the element that carries it.
    const xmlNode* at;
    std::string reason;
};

std::string nameOf(const xmlNode* node)
{
    return reinterpret_cast<const char*>(node->name);
}

// libxml2's message on one line: its line breaks as "; ", none at the end.
std::string oneLine(const std::string& message)
{
    std::string text;
    for (const char c : message) {
        // A run of line breaks gives one separator, because the text then already ends in a space:
        // "a\n\nb\n" becomes "a; b; ", which the loop below trims to "a; b".
        if (c != '\n' && c != '\r')
            text += c;
        else if (!text.empty() && text.back() != ' ')
            text += "; ";
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == ';'))
        text.pop_back();
    return text;
}

std::string placed(long line, int column, const std::string& reason)
{
    std::string text = "line " + std::to_string(line);
    if (column > 0)
        text += ", column " + std::to_string(column);
    return text + ": " + reason;
}

// Null or empty text passes too. These four characters are XML's own white space, which
// indentation leaves between elements.
bool whitespace(const xmlChar* text)
{
    for (; text != nullptr && *text != 0; ++text) {
        if (*text != ' ' && *text != '\t' && *text != '\n' && *text != '\r')
            return false;
    }
    return true;
}

// The element children of `parent`; text other than white space, entity
// references and CDATA are faults, comments and processing instructions are
// passed over.
std::optional<Fault> elementChildren(const xmlNode* parent, std::vector<const xmlNode*>& children)
{
    // The pointers collected are borrowed from the tree and keep document order, which readRoot
    // relies on.
    for (const xmlNode* child = parent->children; child != nullptr; child = child->next) {
        switch (child->type) {
            case XML_ELEMENT_NODE:
                children.push_back(child);
                break;
            case XML_TEXT_NODE:
                if (!whitespace(child->content))
                    return Fault{parent, "<" + nameOf(parent) + "> holds text; it takes elements only"};
                break;
            case XML_COMMENT_NODE:
            case XML_PI_NODE:
                break;
            case XML_ENTITY_REF_NODE:
                return Fault{parent, "entity references are not read"};
            // CDATA sections end here, since the parse options leave them as nodes of their own
            // instead of merging them into text.
            default:
                return Fault{parent, "<" + nameOf(parent) + "> holds something other than elements"};
        }
    }
    return std::nullopt;
}

// The attributes of `element`, each one of `known`; a fault for any other.
std::optional<Fault> checkAttributes(const xmlNode* element, const std::set<std::string>& known)
{
    for (const xmlAttr* attribute = element->properties; attribute != nullptr; attribute = attribute->next) {
        std::string name = reinterpret_cast<const char*>(attribute->name);
        // The prefix is put back in front, so that xml:lang can be matched and a prefixed name
        // such as x:cgmFont does not pass for the plain one.
        if (attribute->ns != nullptr && attribute->ns->prefix != nullptr)
            name = reinterpret_cast<const char*>(attribute->ns->prefix) + (":" + name);
        // A value is a list of text and reference nodes. It is looked at before the name, so a
        // reference is reported even in an unknown attribute.
        for (const xmlNode* part = attribute->children; part != nullptr; part = part->next) {
            if (part->type == XML_ENTITY_REF_NODE)
                return Fault{element, "entity references are not read"};
        }
        if (known.count(name) == 0)
            return Fault{element, "<" + nameOf(element) + "> has no attribute '" + name + "'"};
    }
    return std::nullopt;
}

// An absent attribute gives nothing, one written as "" an empty string. xmlGetNoNsProp returns a
// copy that has to be freed here, after its text is taken.
std::optional<std::string> attribute(const xmlNode* element, const char* name)
{
    xmlChar* value = xmlGetNoNsProp(element, reinterpret_cast<const xmlChar*>(name));
    if (value == nullptr)
        return std::nullopt;
    std::string text = reinterpret_cast<const char*>(value);
    xmlFree(value);
    return text;
}

// Writes `value` only on success. An empty attribute passes; judging the content is left to the
// caller.
std::optional<Fault> requiredAttribute(const xmlNode* element, const char* name, std::string& value)
{
    const auto found = attribute(element, name);
    if (!found)
        return Fault{element, "<" + nameOf(element) + "> needs the attribute '" + name + "'"};
    value = *found;
    return std::nullopt;
}

// An indicator attribute, a whole number of 1 to `highest`.
std::optional<Fault> indicator(const xmlNode* element, const char* name, int highest, int& value)
{
    std::string text;
    if (auto fault = requiredAttribute(element, name, text))
        return fault;
    // Exactly one digit, so "03", "+3" and "" are refused. With `highest` 4 the bound '1' + 4 is
    // '5', which admits '1' to '4'; `highest` must stay at 9 or below for this to work.
    if (text.size() == 1 && text[0] >= '1' && text[0] < '1' + highest) {
        value = text[0] - '0';
        return std::nullopt;
    }
    return Fault{element, std::string(name) + " is '" + text + "'; it takes 1 to " + std::to_string(highest)};
}

// Adds the attribute's name and a place to parseFontList's reason. On success `names` is replaced
// and has at least one entry, because an empty list is an error there.
std::optional<Fault> fontList(const xmlNode* element, const char* name, const std::string& text,
                              std::vector<std::string>& names)
{
    std::string error;
    auto list = parseFontList(text, error);
    if (!list)
        return Fault{element, std::string(name) + ": " + error};
    names = std::move(*list);
    return std::nullopt;
}

std::optional<Fault> readSubstitution(const xmlNode* element, Config& config)
{
    if (nameOf(element) != "substitution")
        return Fault{element, "<fontMap> holds <substitution> elements, not <" + nameOf(element) + ">"};
    if (auto fault = checkAttributes(element, {"cgmFont", "mapList", "forceSubstitution"}))
        return fault;
    FontSubstitution substitution;
    std::string list;
    if (auto fault = requiredAttribute(element, "cgmFont", substitution.cgmFont))
        return fault;
    // Names are compared without spaces, hyphens and underscores, so a name such as "- _" would
    // have nothing left to compare.
    if (substitution.cgmFont.find_first_not_of(" \t-_") == std::string::npos)
        return Fault{element, "cgmFont names no font"};
    if (auto fault = requiredAttribute(element, "mapList", list))
        return fault;
    if (auto fault = fontList(element, "mapList", list, substitution.mapList))
        return fault;
    // Only these exact words are taken: "TRUE" and "1" are faults. Without the attribute `forced`
    // stays false.
    if (const auto force = attribute(element, "forceSubstitution")) {
        if (*force != "true" && *force != "false")
            return Fault{element, "forceSubstitution is '" + *force + "'; it takes true or false"};
        substitution.forced = *force == "true";
    }
    config.substitutions.push_back(std::move(substitution));
    return std::nullopt;
}

std::optional<Fault> readFontMap(const xmlNode* element, Config& config)
{
    if (auto fault = checkAttributes(element, {"defaultFont"}))
        return fault;
    // Left out, the attribute means no default font; given but empty, it is a fault from
    // parseFontList.
    if (const auto list = attribute(element, "defaultFont")) {
        if (auto fault = fontList(element, "defaultFont", *list, config.defaultFont))
            return fault;
    }
    std::vector<const xmlNode*> children;
    if (auto fault = elementChildren(element, children))
        return fault;
    for (const xmlNode* child : children) {
        if (auto fault = readSubstitution(child, config))
            return fault;
    }
    return std::nullopt;
}

// Serves <lineCap> and <edgeCap>, which differ in the first attribute's name and the record
// filled. Both indicators are required, so neither is still 0 after a success.
std::optional<Fault> readCap(const xmlNode* element, const char* capName, StrokeDefaults& defaults)
{
    if (auto fault = checkAttributes(element, {capName, "dashCapInd"}))
        return fault;
    if (auto fault = indicator(element, capName, 4, defaults.cap))
        return fault;
    return indicator(element, "dashCapInd", 3, defaults.dashCap);
}

// Sets `join` alone, in the same record readCap fills, so cap and join elements may come in either
// order.
std::optional<Fault> readJoin(const xmlNode* element, const char* joinName, StrokeDefaults& defaults)
{
    if (auto fault = checkAttributes(element, {joinName}))
        return fault;
    return indicator(element, joinName, 4, defaults.join);
}

std::optional<Fault> readDefault(const xmlNode* element, Config& config)
{
    const std::string name = nameOf(element);
    if (name == "lineCap")
        return readCap(element, "lineCapInd", config.line);
    if (name == "edgeCap")
        return readCap(element, "edgeCapInd", config.edge);
    if (name == "lineJoin")
        return readJoin(element, "lineJoinInd", config.line);
    if (name == "edgeJoin")
        return readJoin(element, "edgeJoinInd", config.edge);
    if (name == "restrTextType") {
        if (auto fault = checkAttributes(element, {"restrType"}))
            return fault;
        return indicator(element, "restrType", 6, config.restrictedTextType);
    }
    return Fault{element, "<defaultAttributes> has no <" + name + ">"};
}

std::optional<Fault> readDefaultAttributes(const xmlNode* element, Config& config)
{
    if (auto fault = checkAttributes(element, {}))
        return fault;
    std::vector<const xmlNode*> children;
    if (auto fault = elementChildren(element, children))
        return fault;
    std::set<std::string> seen;
    for (const xmlNode* child : children) {
        // The fault is placed at the second of the two. Without this test the later element would
        // silently overwrite the values of the earlier one.
        if (!seen.insert(nameOf(child)).second)
            return Fault{child, "<" + nameOf(child) + "> is given twice"};
        if (auto fault = readDefault(child, config))
            return fault;
    }
    return std::nullopt;
}

std::optional<Fault> readRoot(const xmlNode* root, Config& config)
{
    if (nameOf(root) != "webcgmConfig")
        return Fault{root, "the root element is <" + nameOf(root) + ">, not <webcgmConfig>"};
    if (auto fault = checkAttributes(root, {"xml:lang"}))
        return fault;
    std::vector<const xmlNode*> children;
    if (auto fault = elementChildren(root, children))
        return fault;
    // <fontMap>? then <defaultAttributes>?
    size_t next = 0;
    // `next` advances only past an element that was expected, so when <fontMap> is absent the
    // first child is still there for the next test.
    if (next < children.size() && nameOf(children[next]) == "fontMap") {
        if (auto fault = readFontMap(children[next++], config))
            return fault;
    }
    if (next < children.size() && nameOf(children[next]) == "defaultAttributes") {
        if (auto fault = readDefaultAttributes(children[next++], config))
            return fault;
    }
    // Catches unknown elements, repeats and wrong order alike. For <defaultAttributes> followed by
    // <fontMap>, `next` is 1 here and the <fontMap> is reported.
    if (next < children.size())
        return Fault{children[next],
                     "<webcgmConfig> holds <fontMap> and then <defaultAttributes>, each at "
                     "most once; <" +
                         nameOf(children[next]) + "> is out of place"};
    return std::nullopt;
}

// The document's DTD may name its public and system identifiers (they are
// never fetched) but declares nothing: no entities, so that none is expanded.
bool declaresEntities(const xmlDoc* doc)
{
    // The internal subset is null when the document has no DOCTYPE; otherwise its declarations are
    // its child nodes.
    const xmlDtd* dtd = doc->intSubset;
    if (dtd == nullptr)
        return false;
    for (const xmlNode* node = dtd->children; node != nullptr; node = node->next) {
        if (node->type == XML_ENTITY_DECL)
            return true;
    }
    return false;
}

// The error belongs to the context, so this has to run before the context is freed. For a parser
// error libxml2 keeps the column in int2.
std::string parseFailure(xmlParserCtxt* context)
{
    const xmlError* error = xmlCtxtGetLastError(context);
    if (error == nullptr || error->message == nullptr)
        return "not a well-formed XML document";
    return placed(error->line, error->int2, oneLine(error->message));
}

// Adds the form feed to XML's white space, as CSS does.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

}  // namespace

// Each round reads one name and the comma after it. The list "Times New Roman", Arial  Narrow
// ,serif with its first name quoted gives Times New Roman, Arial Narrow and serif. `error` is
// written only on failure.
std::optional<std::vector<std::string>> parseFontList(std::string_view list, std::string& error)
{
    std::vector<std::string> names;
    size_t at = 0;
    for (;;) {
        while (at < list.size() && isSpace(list[at]))
            ++at;
        std::string name;
        if (at < list.size() && (list[at] == '"' || list[at] == '\'')) {
            // Only the same kind of quote closes the name, so commas and the other quote may stand
            // inside. The text between is kept as written, its spaces not merged.
            const char quote = list[at++];
            const size_t end = list.find(quote, at);
            if (end == std::string_view::npos) {
                error = "a quoted font name is not closed";
                return std::nullopt;
            }
            name = list.substr(at, end - at);
            at = end + 1;
            while (at < list.size() && isSpace(list[at]))
                ++at;
        } else {
            // Unquoted: words, the spaces between them kept as one.
            while (at < list.size() && list[at] != ',') {
                if (isSpace(list[at])) {
                    if (!name.empty() && name.back() != ' ')
                        name += ' ';
                } else {
                    name += list[at];
                }
                ++at;
            }
            if (!name.empty() && name.back() == ' ')
                name.pop_back();
        }
        // Covers an empty list, two commas in a row, a pair of quotes with nothing inside and a
        // comma at the end: after "serif," the next round starts at the end of the list and finds
        // no name.
        if (name.empty()) {
            error = "the font list has an empty name";
            return std::nullopt;
        }
        names.push_back(std::move(name));
        if (at == list.size())
            return names;
        // Only a quoted name can stop short of a comma, as in "Arial" Bold; the unquoted loop runs
        // to a comma or the end.
        if (list[at] != ',') {
            error = "a quoted font name is followed by something other than a comma";
            return std::nullopt;
        }
        ++at;
    }
}

std::optional<Config> parseConfig(std::string_view text, std::string& error)
{
    xmlInitParser();
    const std::unique_ptr<xmlParserCtxt, ContextFree> context(xmlNewParserCtxt());
    if (!context) {
        error = "out of memory";
        return std::nullopt;
    }
    // Has to come before the parse, where the size is cast to int.
    if (text.size() > static_cast<size_t>(MAX_FILE_BYTES)) {
        error = "larger than a configuration can be";
        return std::nullopt;
    }
    const Document doc(xmlCtxtReadMemory(context.get(), text.data(), static_cast<int>(text.size()), nullptr,
                                         nullptr, PARSE_OPTIONS));
    if (!doc || context->wellFormed == 0) {
        error = parseFailure(context.get());
        return std::nullopt;
    }
    // Refused even where no declared entity is used.
    if (declaresEntities(doc.get())) {
        error = "the document declares entities; they are not read";
        return std::nullopt;
    }
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    if (root == nullptr) {
        error = "the document has no root element";
        return std::nullopt;
    }
    Config config;
    // The fault points into the tree, so its line is fetched while `doc` is alive. A node has no
    // column, hence the 0.
    if (const auto fault = readRoot(root, config)) {
        error = placed(xmlGetLineNo(fault->at), 0, fault->reason);
        return std::nullopt;
    }
    return config;
}

std::optional<Config> readConfigFile(const std::string& path, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = path + ": cannot be opened";
        return std::nullopt;
    }
    // One byte more than the limit is asked for, so an oversized file arrives as 1048577 bytes and
    // parseConfig refuses it without the rest being read.
    std::string text(static_cast<size_t>(MAX_FILE_BYTES) + 1, '\0');
    file.read(text.data(), MAX_FILE_BYTES + 1);
    // A file shorter than the buffer sets the end and fail bits, which is the normal case, so only
    // bad() marks a read error.
    if (file.bad()) {
        error = path + ": cannot be read";
        return std::nullopt;
    }
    // Cuts off the unused zero bytes, which would otherwise be parsed as part of the document.
    text.resize(static_cast<size_t>(file.gcount()));
    auto config = parseConfig(text, error);
    if (!config)
        error = path + ": " + error;
    return config;
}

}  // namespace aci

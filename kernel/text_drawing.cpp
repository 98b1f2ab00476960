// Drawing of the vector's texts with cairo: the code page of the font's
// charset shown as UTF-8, in the face, slant and weight the text's font names
// (for a double-byte charset, the face fontconfig gives for its language),
// sized by its capitals. The placing of a text is that of the GDI drawing too
// (kernel/picture_mapping.h).
#include "kernel/text_drawing.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "kernel/charset_text.h"
#include "kernel/drawing.h"

namespace kernel {

namespace {

constexpr double MAX_FONT_SIZE = 65536.0;  // pixels per em

struct Typeface {
    std::string name = DEFAULT_FACE;
    cairo_font_slant_t slant = CAIRO_FONT_SLANT_NORMAL;
    cairo_font_weight_t weight = CAIRO_FONT_WEIGHT_NORMAL;
    uint8_t charset = 0;
};

// The generic family of a face: the faces the vector names are Windows faces
// whose metric twins have no East Asian characters.
const char* genericFamily(const std::string& face)
{
    if (face.find("Courier") != std::string::npos)
        return "monospace";
    if (face.find("Times") != std::string::npos)
        return "serif";
    return "sans-serif";
}

// The family fontconfig gives the generic family of `face` for text in
// `language`, or the face's own name where it gives none; asked once for each
// face and language.
std::string familyFor(const std::string& face, const char* language)
{
    static std::mutex asked;
    static std::map<std::string, std::string> families;
    const std::lock_guard<std::mutex> once(asked);
    const std::string key = face + '/' + language;
    if (const auto found = families.find(key); found != families.end())
        return found->second;
    std::string family = face;
    if (FcPattern* pattern = FcPatternCreate()) {
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(genericFamily(face)));
        FcLangSet* languages = FcLangSetCreate();
        FcLangSetAdd(languages, reinterpret_cast<const FcChar8*>(language));
        FcPatternAddLangSet(pattern, FC_LANG, languages);
        FcLangSetDestroy(languages);
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
            FcChar8* name = nullptr;
            if (FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch && name != nullptr)
                family = reinterpret_cast<const char*>(name);
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
    families.emplace(key, family);
    return family;
}

Typeface typefaceOf(const VectorHandle& vector, int32_t index)
{
    Typeface face;
    const void* item = itemAt(vector.fonts, index);
    if (item == nullptr)
        return face;
    const LogFont font = copyItem<FontDescriptor>(item).font;
    const size_t length = strnlen(font.faceName, sizeof font.faceName);
    if (length > 0)
        face.name.assign(font.faceName, length);
    if (font.italic != 0)
        face.slant = CAIRO_FONT_SLANT_ITALIC;
    if (font.weight >= 600)
        face.weight = CAIRO_FONT_WEIGHT_BOLD;
    face.charset = font.charSet;
    if (const char* language = charsetLanguage(font.charSet))
        face.name = familyFor(face.name, language);
    return face;
}

// The height of a capital letter of the selected face, in ems. A text's height
// is the height of its capitals, as in the metafile.
double capShare(cairo_t* cr, const Typeface& face)
{
    thread_local std::map<std::string, double> measured;
    const std::string key = face.name + '/' + std::to_string(face.slant) + '/' + std::to_string(face.weight);
    if (const auto found = measured.find(key); found != measured.end())
        return found->second;
    cairo_set_font_size(cr, 100);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, "H", &extents);
    const double share = plausibleCapShare(-extents.y_bearing / 100);
    measured.emplace(key, share);
    return share;
}

// A context of its own on the drawing's target, with the drawing's matrix,
// clip, colour and font, to show one text through. FreeType refuses some sizes
// and stretches that no limit describes, and a failed font leaves its context
// in error for good: the text's own context takes the error, and the drawing
// goes on without that text. Where the clip is not a list of rectangles, the
// text is shown on the drawing's context itself.
class TextContext {
public:
    explicit TextContext(cairo_t* drawing) : drawing_(drawing)
    {
        cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(drawing);
        if (clip->status == CAIRO_STATUS_SUCCESS) {
            own_ = cairo_create(cairo_get_target(drawing));
            cairo_matrix_t matrix;
            cairo_get_matrix(drawing, &matrix);
            cairo_set_matrix(own_, &matrix);
            for (int i = 0; i < clip->num_rectangles; ++i) {
                const cairo_rectangle_t& box = clip->rectangles[i];
                cairo_rectangle(own_, box.x, box.y, box.width, box.height);
            }
            cairo_clip(own_);
            cairo_set_source(own_, cairo_get_source(drawing));
            cairo_set_operator(own_, cairo_get_operator(drawing));
            cairo_set_antialias(own_, cairo_get_antialias(drawing));
            cairo_font_options_t* options = cairo_font_options_create();
            cairo_get_font_options(drawing, options);
            cairo_set_font_options(own_, options);
            cairo_font_options_destroy(options);
            cairo_set_font_face(own_, cairo_get_font_face(drawing));
            cairo_get_font_matrix(drawing, &matrix);
            cairo_set_font_matrix(own_, &matrix);
        }
        cairo_rectangle_list_destroy(clip);
    }
    ~TextContext()
    {
        if (own_ != nullptr)
            cairo_destroy(own_);
    }
    TextContext(const TextContext&) = delete;
    TextContext& operator=(const TextContext&) = delete;

    cairo_t* context() const { return own_ != nullptr ? own_ : drawing_; }

private:
    cairo_t* drawing_;
    cairo_t* own_ = nullptr;
};

// Texts are shown one at a time: cairo's FreeType fonts, shared by every
// thread, fail now and then when two threads use glyphs of one face at once.
std::mutex& fontUse()
{
    static std::mutex fonts;
    return fonts;
}

}  // namespace

// Text with its baseline's start at the text's position, turned by its font's escapement.
void drawObject(cairo_t* cr, const VectorHandle& vector, const TextItem& item, const Mapping& mapping)
{
    const auto placed = placeText(vector, item, mapping);
    if (!placed)
        return;
    const std::lock_guard<std::mutex> oneAtATime(fontUse());
    const Typeface face = typefaceOf(vector, item.font);
    cairo_select_font_face(cr, face.name.c_str(), face.slant, face.weight);
    const double size = placed->pixels / capShare(cr, face);
    if (std::max(size, size * placed->stretch) >= MAX_FONT_SIZE)
        return;  // FreeType refuses it, and the error would end the whole drawing
    cairo_matrix_t matrix;
    cairo_matrix_init_scale(&matrix, size * placed->stretch, size);
    cairo_set_font_matrix(cr, &matrix);
    const Point at = mapping.apply(placed->position);
    mapping.settings->colour(item.colour);  // outside the save, so that the settings stay known
    TextContext text(cr);
    cairo_t* on = text.context();
    cairo_save(on);
    cairo_new_path(on);
    cairo_translate(on, at.x, at.y);
    if (placed->angle != 0)
        cairo_rotate(on, -placed->angle);  // cairo turns clockwise on the device
    cairo_move_to(on, 0, 0);
    cairo_show_text(on, charsetTextToUtf8(placed->text, face.charset).c_str());
    cairo_new_path(on);
    cairo_restore(on);
}

cairo_status_t finishVectorSurface(cairo_surface_t* surface)
{
    const std::lock_guard<std::mutex> oneAtATime(fontUse());
    cairo_surface_finish(surface);
    return cairo_surface_status(surface);
}

}  // namespace kernel

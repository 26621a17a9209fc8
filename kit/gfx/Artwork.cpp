/*
 * Turns a JSON catalogue of named drawings into SVG text, placed words and pixels. The constructor
 * reads the catalogue once and settles colours and defaults, so later calls work from finished
 * entries. Glyph and picture files are read when first needed and kept in caches that const
 * methods fill, so calls from several threads on one object need a lock outside it. An SVG is
 * composed around those file bodies for the requested box and then rasterised. Words stay out of
 * the SVG and are placed separately, with the same caption layout and the same stretch, so changes
 * to one side must be matched in the other.
 */
#include "kit/gfx/Artwork.h"

#include "kit/core/Log.h"
#include "kit/gfx/TextMetrics.h"

#include <cairo.h>
#include <librsvg/rsvg.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace kit {

namespace {

constexpr double kArtworkGlyphGrid = 24;

// Nothing means the file could not be opened; an empty file gives an empty text instead.
std::optional<std::string> artworkFileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

int artworkHexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "#RRGGBB".
std::optional<Color> artworkHexColor(std::string_view text) {
  // Exactly seven characters are accepted, so short forms such as "#FFF" give nothing.
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  uint32_t v = 0;
  for (size_t i = 1; i < 7; ++i) {
    int d = artworkHexDigit(text[i]);
    if (d < 0) return std::nullopt;
    // Each digit shifts the value by four bits: "F2" goes from 15 to 15 * 16 + 2 = 242.
    v = v * 16 + static_cast<uint32_t>(d);
  }
  return Color::hex(v);
}

std::string artworkColorText(const Color& c) {
  // Clamping keeps each part within two hex digits, so the text is seven characters and fills the
  // buffer with its terminator. A part of 0.5 becomes 127.5, rounds to 128 and prints as 80.
  auto byte = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", byte(c.red), byte(c.green), byte(c.blue));
  return text;
}

// Fixed notation with three decimals; a plain stream could switch to an exponent for very small or
// large values.
std::string artworkNumber(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", v);
  return text;
}

// Glyph names are plain words: they name a file in the glyph folder and nothing else.
bool artworkGlyphNameOk(std::string_view name) {
  // With no dot or slash allowed, a name cannot leave its folder or bring its own extension when
  // the path is built.
  return !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

}  // namespace

Artwork::Artwork(const std::filesystem::path& folder) : folder_(folder) {
  auto text = artworkFileText(folder / "catalogue.json");
  // A missing catalogue is an ordinary case and leaves the object empty without a log entry.
  if (!text) return;
  // The last argument turns parse exceptions off; a malformed text comes back as a discarded
  // value, tested next.
  auto doc = nlohmann::json::parse(*text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    logError("artwork", "catalogue.json is not a JSON object");
    return;
  }
  // Accents are gathered before the images because entries refer to them by name. Values that are
  // not "#RRGGBB" are dropped, and a name that refers to one then resolves to no colour.
  std::map<std::string, Color, std::less<>> accents;
  if (auto a = doc.find("accents"); a != doc.end() && a->is_object())
    for (auto& [area, value] : a->items())
      if (auto c = value.is_string() ? artworkHexColor(value.get<std::string>()) : std::nullopt) accents[area] = *c;
  // An accent name is tried first, then the hex form. Nothing comes back for an absent, mistyped
  // or unknown colour, which lets each caller apply its own default.
  auto colour = [&](const nlohmann::json& item, const char* key) -> std::optional<Color> {
    auto it = item.find(key);
    if (it == item.end() || !it->is_string()) return std::nullopt;
    const auto& text = it->get_ref<const std::string&>();
    if (auto found = accents.find(text); found != accents.end()) return found->second;
    return artworkHexColor(text);
  };
  auto images = doc.find("images");
  if (images == doc.end() || !images->is_object()) return;
  for (auto& [name, item] : images->items()) {
    // Listed before the entry is checked, so names without artwork still appear in names().
    order_.push_back(name);
    if (!item.is_object()) {
      entries_[name] = std::nullopt;
      continue;
    }
    Entry e;
    // Here and below, a member of the wrong JSON type is ignored and the field keeps its default.
    if (auto g = item.find("glyph"); g != item.end() && g->is_string()) e.glyph = g->get<std::string>();
    if (auto s = item.find("shape"); s != item.end() && s->is_string()) e.shape = s->get<std::string>();
    if (e.shape != "none" && e.shape != "rounded" && e.shape != "circle" && e.shape != "fill") {
      logError("artwork", name + ": unknown shape " + e.shape);
      e.shape = "none";
    }
    e.fill = colour(item, "fill");
    // From here on a shape other than "none" has a fill, which svg() relies on: it draws no shape
    // without one.
    if (e.shape != "none" && !e.fill) e.fill = accents.count("main") ? accents["main"] : Color::rgb(128, 128, 128);
    // The ink falls back by shape: white on any shape, otherwise the entry's own fill if given,
    // else a grey. An entry with just a glyph and a "payment" fill is thus drawn in the payment
    // colour.
    if (auto ink = colour(item, "ink")) e.ink = *ink;
    else e.ink = e.shape == "none" ? (e.fill ? *e.fill : Color::rgb(90, 90, 96)) : Color::white();
    // The lower bound keeps a given scale above 0, because 0 is the mark for a scale that was not
    // set.
    if (auto k = item.find("glyphScale"); k != item.end() && k->is_number()) e.glyphScale = std::clamp(k->get<double>(), 0.1, 1.0);
    if (auto c = item.find("caption"); c != item.end() && c->is_string()) e.caption = c->get<std::string>();
    if (auto l = item.find("label"); l != item.end() && l->is_string()) e.label = l->get<std::string>();
    if (auto p = item.find("picture"); p != item.end() && p->is_string()) e.picture = p->get<std::string>();
    if (auto c = item.find("canvas"); c != item.end() && c->is_array() && c->size() == 2 && (*c)[0].is_number() &&
                                      (*c)[1].is_number())
      e.canvas = {(*c)[0].get<double>(), (*c)[1].get<double>()};
    if (auto t = item.find("texts"); t != item.end() && t->is_array())
      for (auto& one : *t) {
        if (!one.is_object() || !one.contains("text") || !one["text"].is_string()) continue;
        Entry::Text text;
        text.text = one["text"].get<std::string>();
        if (one.contains("x") && one["x"].is_number()) text.at.x = one["x"].get<double>();
        if (one.contains("y") && one["y"].is_number()) text.at.y = one["y"].get<double>();
        if (one.contains("size") && one["size"].is_number()) text.size = std::clamp(one["size"].get<double>(), 4.0, 96.0);
        if (auto ink = colour(one, "ink")) text.ink = *ink;
        if (one.contains("align") && one["align"].is_string()) {
          const auto& a = one["align"].get_ref<const std::string&>();
          text.alignment = a == "center" ? TextAlignment::Center : a == "right" ? TextAlignment::Right : TextAlignment::Left;
        }
        text.bold = one.contains("bold") && one["bold"].is_boolean() && one["bold"].get<bool>();
        e.texts.push_back(std::move(text));
      }
    // lettering() divides by both canvas sides, so texts are kept only with a positive canvas. The
    // rest of the entry survives.
    if (!e.texts.empty() && !(e.canvas.width > 0 && e.canvas.height > 0)) {
      logError("artwork", name + ": texts without a canvas");
      e.texts.clear();
    }
    // Both names later become parts of file paths, so a bad one turns the whole entry into a name
    // without artwork. Empty names pass, as they mean there is no such part.
    if ((!e.glyph.empty() && !artworkGlyphNameOk(e.glyph)) || (!e.picture.empty() && !artworkGlyphNameOk(e.picture))) {
      logError("artwork", name + ": bad glyph or picture name");
      entries_[name] = std::nullopt;
      continue;
    }
    entries_[name] = std::move(e);
  }
}

bool Artwork::lists(std::string_view name) const { return entries_.find(name) != entries_.end(); }

bool Artwork::has(std::string_view name) const { return entry(name) != nullptr; }

// A null result covers both an unlisted name and a listed one without artwork; lists() tells the
// two apart.
const Artwork::Entry* Artwork::entry(std::string_view name) const {
  auto it = entries_.find(name);
  return it != entries_.end() && it->second ? &*it->second : nullptr;
}

std::vector<std::pair<std::string, bool>> Artwork::names() const {
  std::vector<std::pair<std::string, bool>> out;
  for (auto& n : order_) out.emplace_back(n, has(n));
  return out;
}

// The outcome is cached even when reading fails, so a bad glyph is logged once and not read again.
// The returned pointer stays good as other glyphs are added, since map nodes do not move.
const std::string* Artwork::glyphBody(const std::string& glyph) const {
  auto it = glyphs_.find(glyph);
  if (it == glyphs_.end()) {
    std::optional<std::string> body;
    if (auto text = artworkFileText(folder_ / "glyphs" / (glyph + ".svg"))) {
      // The drawing inside the root element; the root's own attributes are replaced by ours.
      size_t open = text->find("<svg");
      // A failed search passes npos along to the check below, so a file without a root tag ends as
      // unreadable.
      size_t start = open == std::string::npos ? open : text->find('>', open);
      size_t end = text->rfind("</svg>");
      if (start != std::string::npos && end != std::string::npos && end > start) body = text->substr(start + 1, end - start - 1);
    }
    if (!body) logError("artwork", "glyph " + glyph + " cannot be read");
    it = glyphs_.emplace(glyph, std::move(body)).first;
  }
  return it->second ? &*it->second : nullptr;
}

// Cached like glyphBody(), failures included. A picture also needs a double-quoted viewBox in its
// root tag; without one it counts as unreadable, because the nested element in svg() could not
// scale it.
const Artwork::Drawing* Artwork::pictureBody(const std::string& picture) const {
  auto it = pictures_.find(picture);
  if (it == pictures_.end()) {
    std::optional<Drawing> drawing;
    if (auto text = artworkFileText(folder_ / "pictures" / (picture + ".svg"))) {
      size_t open = text->find("<svg");
      size_t start = open == std::string::npos ? open : text->find('>', open);
      size_t end = text->rfind("</svg>");
      if (start != std::string::npos && end != std::string::npos && end > start) {
        // The root's viewBox says what the drawing's units are; nothing else of the root is kept.
        std::string root = text->substr(open, start - open);
        size_t v = root.find("viewBox=\"");
        // The 9 skips the length of the search text, up to and including its opening quote.
        size_t close = v == std::string::npos ? v : root.find('"', v + 9);
        if (close != std::string::npos) drawing = Drawing{root.substr(v + 9, close - v - 9), text->substr(start + 1, end - start - 1)};
      }
    }
    if (!drawing) logError("artwork", "picture " + picture + " cannot be read");
    it = pictures_.emplace(picture, std::move(drawing)).first;
  }
  return it->second ? &*it->second : nullptr;
}

// Shared by svg() and lettering(), so glyph and word agree on their places. Glyph, a gap of 2 and
// the text line are centred as one block. For a 60 x 49 box and a line height of 14, an unset
// scale gives a glyph of 49 * 0.6 = 29.4 and a top of (49 - 45.4) / 2 = 1.8.
Artwork::CaptionLayout Artwork::captionLayout(const Entry& e, Size box) {
  const double w = box.width, h = box.height, side = std::min(w, h);
  // A height of 30 gives size 9; from 40 upwards the limit of 12 holds.
  Font font = Font::system(std::clamp(std::round(h * 0.3), 8.0, 12.0));
  // The word shrinks until it fits the width, down to a size still read at arm's length.
  while (font.size > 7 && TextMetrics::width(e.caption, font) > w - 2) font.size -= 0.5;
  double share = e.glyphScale > 0 ? e.glyphScale : 0.6;
  // In a low box the glyph gives way to the text line, down to a size of 0.
  double g = std::max(0.0, std::min(side * share, h - font.lineHeight() - 3));
  double top = (h - (g + 2 + font.lineHeight())) / 2;
  return {g, top, font};
}

std::string Artwork::words(std::string_view name) const {
  const Entry* e = entry(name);
  if (!e) return {};
  if (!e->caption.empty()) return e->caption;
  std::string out;
  for (auto& t : e->texts) out += (out.empty() ? "" : " ") + t.text;
  return out;
}

std::vector<Artwork::Lettering> Artwork::lettering(std::string_view name, Size box) const {
  std::vector<Lettering> out;
  const Entry* e = entry(name);
  // Written as a negated comparison so that NaN sides are refused too.
  if (!e || !(box.width > 0) || !(box.height > 0) || !std::isfinite(box.width) || !std::isfinite(box.height)) return out;
  if (!e->caption.empty()) {
    CaptionLayout l = captionLayout(*e, box);
    // Repeats the gap of 2 from captionLayout(), which puts the word's top just under the glyph.
    out.push_back({e->caption, {box.width / 2, l.top + l.glyph + 2}, l.font, e->ink, TextAlignment::Center});
  }
  if (!e->texts.empty()) {
    // Positions stretch with each axis, as the picture does in svg(), while letters use the
    // smaller factor and keep their proportions. With a 289 x 425 canvas in a 578 x 425 box, x =
    // 14 moves to 28 but size 9 stays 9.
    const double sx = box.width / e->canvas.width, sy = box.height / e->canvas.height, k = std::min(sx, sy);
    for (auto& t : e->texts) {
      Font font = t.bold ? Font::boldSystem(t.size * k) : Font::system(t.size * k);
      // The entry gives the middle of the line and the result wants its top, hence half a line
      // height less.
      out.push_back({t.text, {t.at.x * sx, t.at.y * sy - font.lineHeight() / 2}, font, t.ink, t.alignment});
    }
  }
  return out;
}

std::optional<std::string> Artwork::svg(std::string_view name, Size box) const {
  const Entry* e = entry(name);
  if (!e || !(box.width > 0) || !(box.height > 0) || !std::isfinite(box.width) || !std::isfinite(box.height))
    return std::nullopt;
  const std::string* body = nullptr;
  // An unreadable glyph or picture gives up the whole drawing, so a caller does not get a partial
  // one.
  if (!e->glyph.empty() && !(body = glyphBody(e->glyph))) return std::nullopt;
  const Drawing* picture = nullptr;
  if (!e->picture.empty() && !(picture = pictureBody(e->picture))) return std::nullopt;
  const double w = box.width, h = box.height, side = std::min(w, h);
  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + artworkNumber(w) + "\" height=\"" +
                    artworkNumber(h) + "\" viewBox=\"0 0 " + artworkNumber(w) + " " + artworkNumber(h) + "\">";
  // Offsets that centre the square shape: a 60 x 40 box has side 40, x0 = 10 and y0 = 0.
  const double x0 = (w - side) / 2, y0 = (h - side) / 2;
  if (e->fill) {
    // Begins with the quote that closes the last attribute of whichever shape element it is
    // appended to.
    const std::string fill = "\" fill=\"" + artworkColorText(*e->fill) + "\"/>";
    if (e->shape == "rounded")
      out += "<rect x=\"" + artworkNumber(x0) + "\" y=\"" + artworkNumber(y0) + "\" width=\"" + artworkNumber(side) +
             "\" height=\"" + artworkNumber(side) + "\" rx=\"" + artworkNumber(side * 0.22) + fill;
    else if (e->shape == "circle")
      out += "<circle cx=\"" + artworkNumber(w / 2) + "\" cy=\"" + artworkNumber(h / 2) + "\" r=\"" +
             artworkNumber(side / 2) + fill;
    else if (e->shape == "fill")
      out += "<rect width=\"" + artworkNumber(w) + "\" height=\"" + artworkNumber(h) + fill;
  }
  // Later elements cover earlier ones, so the order here is shape, picture, glyph. Turning the
  // aspect ratio off stretches the picture to the box, which the placing of texts in lettering()
  // depends on.
  if (picture)
    out += "<svg x=\"0\" y=\"0\" width=\"" + artworkNumber(w) + "\" height=\"" + artworkNumber(h) + "\" viewBox=\"" +
           picture->viewBox + "\" preserveAspectRatio=\"none\">" + picture->body + "</svg>";
  // The color attribute carries the ink to the glyph's currentColor strokes. Just the glyph is
  // drawn here; the caption comes from lettering().
  if (body && !e->caption.empty()) {
    CaptionLayout l = captionLayout(*e, box);
    out += "<g transform=\"translate(" + artworkNumber((w - l.glyph) / 2) + " " + artworkNumber(l.top) + ") scale(" +
           artworkNumber(l.glyph / kArtworkGlyphGrid) + ")\" color=\"" + artworkColorText(e->ink) +
           "\" fill=\"none\" stroke=\"currentColor\" stroke-width=\"2\" stroke-linecap=\"round\" "
           "stroke-linejoin=\"round\">" +
           *body + "</g>";
  } else if (body) {
    // Without a scale of its own, the glyph's share depends on the shape. Alone in a 50 x 50 box
    // it takes 42, so it moves by 4 on each axis and scales by 42 / 24 = 1.75.
    double share = e->glyphScale > 0 ? e->glyphScale : e->shape == "none" ? 0.84 : e->shape == "fill" ? 0.6 : 0.56;
    double g = side * share;
    out += "<g transform=\"translate(" + artworkNumber((w - g) / 2) + " " + artworkNumber((h - g) / 2) + ") scale(" +
           artworkNumber(g / kArtworkGlyphGrid) + ")\" color=\"" + artworkColorText(e->ink) +
           "\" fill=\"none\" stroke=\"currentColor\" stroke-width=\"2\" stroke-linecap=\"round\" "
           "stroke-linejoin=\"round\">" +
           *body + "</g>";
  }
  return out + "</svg>";
}

std::optional<Image> Artwork::render(std::string_view name, Size box, int scale) const {
  scale = std::clamp(scale, 1, 3);
  // Called before the pixel sizes are computed, since it refuses infinite and NaN sides that
  // lround() could not convert.
  auto text = svg(name, box);
  if (!text) return std::nullopt;
  return renderSvg(*text, static_cast<int>(std::lround(box.width * scale)),
                   static_cast<int>(std::lround(box.height * scale)), scale);
}

std::optional<Image> Artwork::renderSvg(std::string_view svg, int pixelWidth, int pixelHeight, int scale) {
  // The upper limit also bounds the memory used for the surface and the pixel copy.
  if (pixelWidth <= 0 || pixelHeight <= 0 || pixelWidth > 4096 || pixelHeight > 4096) return std::nullopt;
  GError* error = nullptr;
  RsvgHandle* handle =
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error);
  if (!handle) {
    if (error) g_error_free(error);
    return std::nullopt;
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth, pixelHeight);
  cairo_t* cr = cairo_create(surface);
  RsvgRectangle viewport{0, 0, static_cast<double>(pixelWidth), static_cast<double>(pixelHeight)};
  // The viewport is in pixels, so the document is scaled up to the full surface. The error pointer
  // is still null here, as GLib requires, because loading succeeded.
  bool drawn = rsvg_handle_render_document(handle, cr, &viewport, &error);
  if (error) g_error_free(error);
  cairo_destroy(cr);
  g_object_unref(handle);
  std::optional<Image> out;
  if (drawn) {
    // Cairo requires a flush before the surface memory is read directly.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::vector<Pixel> pixels(static_cast<size_t>(pixelWidth) * static_cast<size_t>(pixelHeight));
    for (int y = 0; y < pixelHeight; ++y) {
      // Rows are stepped by stride, which may be wider than the pixels need.
      const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
      for (int x = 0; x < pixelWidth; ++x) {
        uint32_t v = row[x];
        unsigned a = v >> 24;
        Pixel& p = pixels[static_cast<size_t>(y) * static_cast<size_t>(pixelWidth) + static_cast<size_t>(x)];
        // A fully transparent pixel keeps its initial value, which also avoids dividing by zero
        // below.
        if (a == 0) continue;
        // Cairo stores colours multiplied by alpha; this divides it out with rounding. For c = 64
        // and a = 128 it gives (16320 + 64) / 128 = 128.
        auto straight = [a](unsigned c) { return static_cast<uint8_t>(std::min(255u, (c * 255 + a / 2) / a)); };
        p = {straight((v >> 16) & 0xff), straight((v >> 8) & 0xff), straight(v & 0xff), static_cast<uint8_t>(a)};
      }
    }
    out = Image::fromPixels(pixelWidth, pixelHeight, std::move(pixels), scale);
  }
  // Released after the copy, because the row pointers look into the surface's own memory.
  cairo_surface_destroy(surface);
  return out;
}

}  // namespace kit

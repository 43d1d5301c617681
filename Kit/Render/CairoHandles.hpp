#pragma once

#include <memory>

#include <cairo.h>
#include <pango/pangocairo.h>

namespace kit {

// Owning handles for the C objects of Cairo and Pango, so that every early return releases them.
struct CairoDeleter {
    void operator()(cairo_t* context) const { cairo_destroy(context); }
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
    void operator()(cairo_font_options_t* options) const { cairo_font_options_destroy(options); }
    void operator()(PangoFontDescription* description) const { pango_font_description_free(description); }
    void operator()(PangoLayout* layout) const { g_object_unref(layout); }
    void operator()(PangoContext* context) const { g_object_unref(context); }
    void operator()(PangoFontMap* map) const { g_object_unref(map); }
};

template<typename T>
using CairoHandle = std::unique_ptr<T, CairoDeleter>;

}

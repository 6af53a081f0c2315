// kelto-artwork: draws the editor's pictures and writes them into a folder: 128.png ... 140.png for
// scale 1, and the same pictures drawn anew at 1.5 and 2 times the resolution as 128@1.5x.png ...
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <string>

#include "tools/Version.h"
#include "tools/artwork/Pictures.h"

int main(int argc, char** argv) {
    if (tools::asksForVersion(argc, argv)) return tools::printVersion("kelto-artwork");
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT-FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    int failures = 0;
    for (const PictureSet& set : kPictureSets) {
        for (const PictureSpec& p : kPictures) {
            // Every shape is given in the layout's units; the surface's scale draws it at the
            // set's resolution (picture sizes are even, so each set's sizes are whole pixels).
            cairo_surface_t* surface = cairo_image_surface_create(
                CAIRO_FORMAT_ARGB32, static_cast<int>(p.width * set.scale), static_cast<int>(p.height * set.scale));
            cairo_t* cr = cairo_create(surface);
            cairo_scale(cr, set.scale, set.scale);
            cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
            const bool drawn = p.draw(cr, p.width, p.height);
            cairo_destroy(cr);
            const std::string path = folder + "/" + std::to_string(p.id) + set.suffix + ".png";
            if (!drawn || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS || !writePng(surface, p.colour, path)) {
                std::fprintf(stderr, "kelto-artwork: cannot write %s\n", path.c_str());
                ++failures;
            }
            cairo_surface_destroy(surface);
        }
    }
    // Release cairo's and fontconfig's caches, so a leak checker sees only leaks of our own.
    cairo_debug_reset_static_data();
    FcFini();
    return failures == 0 ? 0 : 1;
}

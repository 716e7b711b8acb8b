/*
 * Places one image on the GTK clipboard as PNG and BMP. set_image copies both encodings into a
 * heap record handed to GTK, provide serves whichever target a requester asks for, and release
 * frees the record when the clipboard lets go of it.
 */
#include "platform/x11/clipboard.h"

#include <gtk/gtk.h>

#include <algorithm>

namespace platform::x11 {
namespace {

constexpr std::size_t bmp_file_header_size = 14;

// Little-endian write of four bytes; for example, 0x12345678 at offset 2 puts 78 56 34 12 into
// bytes 2 to 5.
void put_u32(codec::Bytes& out, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

struct ClipboardImage {
    codec::Bytes png;
    codec::Bytes bmp;
};

enum Target : guint { png_target, bmp_target };

void provide(::GtkClipboard*, GtkSelectionData* selection, guint info, gpointer data) {
    const auto* image = static_cast<const ClipboardImage*>(data);
    // info is the third field of the target entry, so any value other than png_target serves the
    // BMP bytes.
    const codec::Bytes& bytes = info == png_target ? image->png : image->bmp;
    gtk_selection_data_set(selection, gtk_selection_data_get_target(selection), 8, bytes.data(),
                           static_cast<gint>(bytes.size()));
}

void release(::GtkClipboard*, gpointer data) { delete static_cast<ClipboardImage*>(data); }

}  // namespace

codec::Bytes bmp_file_from_dib(const codec::Bytes& dib) {
    codec::Bytes file(bmp_file_header_size + dib.size(), 0);
    file[0] = 'B';
    file[1] = 'M';
    put_u32(file, 2, static_cast<std::uint32_t>(file.size()));
    // The pixels follow the info header; BI_BITFIELDS masks live inside it.
    std::uint32_t header_size = 0;
    // The first four DIB bytes hold the info header's size, little-endian; a DIB shorter than four
    // bytes yields a partial value. Example: a 40-byte header gives a pixel offset of 14 + 40 =
    // 54.
    for (std::size_t i = 0; i < 4 && i < dib.size(); ++i) header_size |= static_cast<std::uint32_t>(dib[i]) << (8 * i);
    put_u32(file, 10, static_cast<std::uint32_t>(bmp_file_header_size + header_size));
    std::copy(dib.begin(), dib.end(), file.begin() + bmp_file_header_size);
    return file;
}

std::expected<void, std::string> GtkClipboard::set_image(const codec::Bytes& png, const codec::Bytes& dib) {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr) return std::unexpected(std::string("no display"));
    ::GtkClipboard* clipboard = gtk_clipboard_get_for_display(display, GDK_SELECTION_CLIPBOARD);

    static const GtkTargetEntry targets[] = {
        {const_cast<gchar*>("image/png"), 0, png_target},
        {const_cast<gchar*>("image/bmp"), 0, bmp_target},
    };
    // Freed by release once GTK owns it, or right below when the clipboard is refused.
    auto* image = new ClipboardImage{png, bmp_file_from_dib(dib)};
    // GTK releases the previous contents itself; refused, it ignores ours.
    if (!gtk_clipboard_set_with_data(clipboard, targets, G_N_ELEMENTS(targets), provide, release, image)) {
        delete image;
        return std::unexpected(std::string("the clipboard could not be taken"));
    }
    // A clipboard manager may keep the image after the program ends.
    gtk_clipboard_set_can_store(clipboard, targets, G_N_ELEMENTS(targets));
    return {};
}

}  // namespace platform::x11

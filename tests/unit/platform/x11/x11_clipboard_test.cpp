// The image on the real CLIPBOARD selection of an X display, read back
// through GTK as another program would.

#include "platform/x11/clipboard.h"

#include "gtk_server.h"

#include <gtk/gtk.h>
#include <gtest/gtest.h>

namespace {

// A null buffer or a negative length, which GTK reports when no data arrived, gives empty bytes.
codec::Bytes bytes_of(GtkSelectionData* data) {
    const guchar* raw = gtk_selection_data_get_data(data);
    const gint length = gtk_selection_data_get_length(data);
    if (raw == nullptr || length < 0) return {};
    return codec::Bytes(raw, raw + length);
}

TEST(X11Clipboard, BmpFileHeaderAroundTheDib) {
    // The first byte gives the DIB header's size as 124; byte 130 marks a data byte to find again
    // after the header.
    codec::Bytes dib(124 + 8, 0);
    dib[0] = 124;
    dib[130] = 0x5a;
    const codec::Bytes bmp = platform::x11::bmp_file_from_dib(dib);
    // A 14-byte file header goes before the DIB, unchanged.
    ASSERT_EQ(bmp.size(), 14 + dib.size());
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    // The little-endian file size: 14 + 132 = 146.
    EXPECT_EQ(bmp[2] | (bmp[3] << 8) | (bmp[4] << 16) | (bmp[5] << 24), static_cast<int>(bmp.size()));
    EXPECT_EQ(bmp[6] | bmp[7] | bmp[8] | bmp[9], 0);
    // The pixel data offset: past the file header and the 124-byte DIB header, 138.
    EXPECT_EQ(bmp[10] | (bmp[11] << 8) | (bmp[12] << 16) | (bmp[13] << 24), 14 + 124);
    EXPECT_TRUE(std::equal(dib.begin(), dib.end(), bmp.begin() + 14));
}

TEST(X11Clipboard, OffersPngAndBmp) {
    if (gtk_server() == nullptr) GTEST_SKIP() << "Xvfb or GTK not available";
    const codec::Bytes png{0x89, 'P', 'N', 'G', 1, 2, 3};
    codec::Bytes dib(124 + 4, 0);
    dib[0] = 124;
    dib[124] = 9;
    platform::x11::GtkClipboard clipboard;
    ASSERT_TRUE(clipboard.set_image(png, dib));
    // Twice: the first contents are released and replaced.
    ASSERT_TRUE(clipboard.set_image(png, dib));

    ::GtkClipboard* selection = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    // Waits for the contents over the X server, as another program reading the clipboard would.
    GtkSelectionData* as_png = gtk_clipboard_wait_for_contents(selection, gdk_atom_intern_static_string("image/png"));
    ASSERT_NE(as_png, nullptr);
    EXPECT_EQ(bytes_of(as_png), png);
    gtk_selection_data_free(as_png);

    GtkSelectionData* as_bmp = gtk_clipboard_wait_for_contents(selection, gdk_atom_intern_static_string("image/bmp"));
    ASSERT_NE(as_bmp, nullptr);
    EXPECT_EQ(bytes_of(as_bmp), platform::x11::bmp_file_from_dib(dib));
    gtk_selection_data_free(as_bmp);
}

}  // namespace

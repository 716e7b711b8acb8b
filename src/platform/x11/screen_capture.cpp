/*
 * Captures monitor areas of the X root window as RGBA8 images. monitors() lists the RandR
 * monitors, or the whole root when there are none, into areas_, which area() and the coordinate
 * getters index. A capture reads through a reused MIT-SHM segment, a band of rows at a time, falls
 * back to XGetImage, and converts with pixel_convert. warm_up and prepare_captures pre-create the
 * segment and per-monitor buffers on a background thread, and the calls that use that state join
 * it first through settle().
 */
#include "platform/x11/screen_capture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrandr.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>
#include <utility>
#include <system_error>
#include <new>

#include "platform/x11/error_trap.h"
#include "platform/x11/pixel_convert.h"

namespace platform::x11 {
namespace {

// Copies the image's geometry, byte order and masks into the Xlib-free form that pixel_convert
// expects.
PixelLayout layout_of(const XImage& image) {
    PixelLayout layout;
    layout.width = static_cast<std::uint32_t>(image.width);
    layout.height = static_cast<std::uint32_t>(image.height);
    layout.bytes_per_line = static_cast<std::size_t>(image.bytes_per_line);
    layout.bits_per_pixel = image.bits_per_pixel;
    layout.msb_first = image.byte_order == MSBFirst;
    layout.red_mask = image.red_mask;
    layout.green_mask = image.green_mask;
    layout.blue_mask = image.blue_mask;
    return layout;
}

/// The image's rows as RGBA8 at `out` (width * height * 4 bytes).
void convert_image(const XImage& image, std::uint8_t* out) {
    const PixelLayout layout = layout_of(image);
    if (supports_layout(layout)) {
        convert_into(reinterpret_cast<const std::uint8_t*>(image.data), layout, out);
        return;
    }
    // Unusual formats: slow but general.
    XImage& ximage = const_cast<XImage&>(image);
    // i walks the output four bytes per pixel, row after row, so the result is packed even when
    // the image's rows are padded.
    std::size_t i = 0;
    for (int yy = 0; yy < image.height; ++yy)
        for (int xx = 0; xx < image.width; ++xx, i += 4) {
            const unsigned long p = XGetPixel(&ximage, xx, yy);
            out[i] = scale_channel(p, image.red_mask);
            out[i + 1] = scale_channel(p, image.green_mask);
            out[i + 2] = scale_channel(p, image.blue_mask);
            out[i + 3] = 255;
        }
}

codec::RgbaImage to_rgba(const XImage& image, std::vector<std::uint8_t> storage) {
    const auto width = static_cast<std::uint32_t>(image.width), height = static_cast<std::uint32_t>(image.height);
    const std::size_t bytes = std::size_t{width} * height * 4;
    if (storage.size() != bytes) storage = std::vector<std::uint8_t>(bytes);
    convert_image(image, storage.data());
    return codec::RgbaImage{width, height, std::move(storage)};
}

/// The most a shared segment holds: a monitor larger than that is read a
/// band of rows at a time. A 1920x1080 monitor fits whole; a segment the size
/// of a 4K monitor would keep 33 MB between captures, half of it counted
/// against the program.
constexpr std::size_t shm_band_bytes = std::size_t{8} << 20;

}  // namespace

/// A shared-memory segment attached to the server. Fresh pages are costly to
/// fill the first time, so one segment serves every monitor of every freeze.
struct X11ScreenCapture::ShmSegment {
    // display is borrowed. size stays 0 unless the server attached the segment, so a failed
    // segment never looks large enough to reuse.
    Display* display = nullptr;
    XShmSegmentInfo info{};
    std::size_t size = 0;
    bool attached = false;

    ShmSegment(Display* dpy, std::size_t bytes) : display(dpy) {
        info.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (info.shmid < 0) return;
        void* address = shmat(info.shmid, nullptr, 0);
        // Marked for removal now; it goes away once both sides detach.
        shmctl(info.shmid, IPC_RMID, nullptr);
        // A failed shmat leaves shmaddr null, so the destructor skips shmdt, and the removal above
        // already lets the system free the segment.
        if (address == reinterpret_cast<void*>(-1)) return;
        info.shmaddr = static_cast<char*>(address);
        info.readOnly = False;
        ErrorTrap trap(display);
        // XShmAttach only queues the request; failed() syncs so that an error the server sends
        // back is caught here rather than during a later request.
        if (XShmAttach(display, &info) && !trap.failed()) {
            attached = true;
            size = bytes;
        }
    }
    ~ShmSegment() {
        if (attached) {
            // Errors from detaching are swallowed. The trap's destructor syncs, so the server has
            // handled the detach before shmdt below.
            ErrorTrap trap(display);
            XShmDetach(display, &info);
        }
        if (info.shmaddr) shmdt(info.shmaddr);
    }
    ShmSegment(const ShmSegment&) = delete;
    ShmSegment& operator=(const ShmSegment&) = delete;

    /// Reads as many of the root's first rows as the segment holds into it.
    bool fill(Window root, const XWindowAttributes& attributes) {
        // Asks for as many rows as fit at 4 bytes a pixel. If the visual's real line length is
        // larger, the check below refuses rather than overrun the segment.
        const auto width = static_cast<unsigned>(attributes.width);
        if (width == 0) return false;
        const auto rows = static_cast<unsigned>(
            std::min<std::size_t>(static_cast<std::size_t>(attributes.height), size / (std::size_t{width} * 4)));
        if (rows == 0) return false;
        XImage* image = XShmCreateImage(display, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap,
                                        info.shmaddr, &info, width, rows);
        if (!image) return false;
        bool ok = static_cast<std::size_t>(image->bytes_per_line) * rows <= size;
        if (ok) {
            ErrorTrap trap(display);
            ok = XShmGetImage(display, root, image, 0, 0, AllPlanes) && !trap.failed();
        }
        // The pixels live in the segment, so data is cleared before XDestroyImage, which would
        // otherwise free it.
        image->data = nullptr;
        XDestroyImage(image);
        return ok;
    }

    /// Grabs the area a band of rows at a time, as many as the segment
    /// holds, converting each into the pixels; nullopt on failure.
    std::optional<codec::RgbaImage> grab(Window root, const XWindowAttributes& attributes, int x, int y,
                                         unsigned width, unsigned height, std::vector<std::uint8_t>& storage) {
        const auto create = [&](unsigned rows) {
            return XShmCreateImage(display, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap,
                                   info.shmaddr, &info, width, rows);
        };
        // A one-row image reveals the server's bytes_per_line, padding included, from which band
        // is the number of rows one fill holds: 8 MiB over a 3840-pixel line of 15360 bytes gives
        // 546 rows.
        XImage* probe = create(1);
        if (!probe) return std::nullopt;
        const std::size_t line = static_cast<std::size_t>(probe->bytes_per_line);
        probe->data = nullptr;
        XDestroyImage(probe);
        const std::size_t band = line == 0 ? 0 : size / line;
        if (band == 0) return std::nullopt;

        const std::size_t bytes = std::size_t{width} * height * 4;
        if (storage.size() != bytes) storage = std::vector<std::uint8_t>(bytes);
        for (unsigned first = 0; first < height;) {
            // A 2160-row monitor at 546 rows per band takes four reads, the last of 522 rows.
            const auto rows = static_cast<unsigned>(std::min<std::size_t>(band, height - first));
            XImage* image = create(rows);
            if (!image) return std::nullopt;
            ErrorTrap trap(display);
            // Each band starts first rows below y and is converted straight into its place in
            // storage before the next read overwrites the segment.
            const bool ok = XShmGetImage(display, root, image, x, y + static_cast<int>(first), AllPlanes) && !trap.failed();
            if (ok) convert_image(*image, storage.data() + std::size_t{first} * width * 4);
            image->data = nullptr;
            XDestroyImage(image);
            // Any failing band abandons the whole grab. storage is left in place, so capture_into
            // can fall back to XGetImage with it.
            if (!ok) return std::nullopt;
            first += rows;
        }
        return codec::RgbaImage{width, height, std::move(storage)};
    }
};

// shm_bytes caps a segment's size, 8 MiB by default. Without a display the first call opens one
// and owns it.
X11ScreenCapture::X11ScreenCapture() : shm_bytes_(shm_band_bytes) {}

X11ScreenCapture::X11ScreenCapture(Display* display) : display_(display), shm_bytes_(shm_band_bytes) {}

X11ScreenCapture::X11ScreenCapture(std::size_t shm_bytes) : shm_bytes_(shm_bytes) {}

X11ScreenCapture::~X11ScreenCapture() {
    // The background thread may still be using shm_ or spare_, so it is joined first. The segment
    // is detached before the connection it relies on closes.
    settle();
    shm_.reset();
    if (owns_display_ && display_) XCloseDisplay(display_);
}

std::expected<Display*, std::string> X11ScreenCapture::connection() {
    if (display_) return display_;
    // A failed open leaves display_ null, so each later call tries again and reports the same
    // error.
    display_ = XOpenDisplay(nullptr);
    if (!display_) return std::unexpected(std::string("cannot open X display"));
    owns_display_ = true;
    return display_;
}

void X11ScreenCapture::settle() {
    if (preparing_.joinable()) preparing_.join();
}

std::expected<std::vector<MonitorId>, std::string> X11ScreenCapture::monitors() {
    settle();
    auto display = connection();
    if (!display) return std::unexpected(display.error());
    const Window root = DefaultRootWindow(*display);
    int event_base = 0, error_base = 0;
    int count = 0;
    XRRMonitorInfo* info = nullptr;
    // RandR's monitor list is used only when the extension exists, and a request error discards it
    // in favour of the root window.
    if (XRRQueryExtension(*display, &event_base, &error_base)) {
        ErrorTrap trap(*display);
        info = XRRGetMonitors(*display, root, True, &count);
        if (trap.failed()) {
            if (info) XRRFreeMonitors(info);
            info = nullptr;
        }
    }
    // areas_ is rebuilt on each call, so a MonitorId from an earlier listing indexes the new list,
    // and area() rejects only ids past its end.
    areas_.clear();
    std::vector<MonitorId> ids;
    if (!info) {
        // A server without RandR monitors shows one screen: the root window.
        ErrorTrap trap(*display);
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(*display, root, &attributes) || trap.failed())
            return std::unexpected(std::string("cannot list the monitors"));
        areas_.push_back(Area{0, 0, static_cast<std::uint32_t>(attributes.width),
                              static_cast<std::uint32_t>(attributes.height)});
        ids.push_back(MonitorId{0});
        return ids;
    }
    for (int i = 0; i < count; ++i) {
        areas_.push_back(Area{info[i].x, info[i].y, static_cast<std::uint32_t>(info[i].width),
                              static_cast<std::uint32_t>(info[i].height)});
        // A monitor's id is its position in this list.
        ids.push_back(MonitorId{static_cast<std::size_t>(i)});
    }
    XRRFreeMonitors(info);
    return ids;
}

std::expected<X11ScreenCapture::Area, std::string> X11ScreenCapture::area(MonitorId monitor) {
    if (monitor.index >= areas_.size()) return std::unexpected(std::string("the monitor is gone"));
    return areas_[monitor.index];
}

std::expected<std::int32_t, std::string> X11ScreenCapture::x(MonitorId monitor) {
    auto a = area(monitor);
    if (!a) return std::unexpected(a.error());
    return a->x;
}

std::expected<std::int32_t, std::string> X11ScreenCapture::y(MonitorId monitor) {
    auto a = area(monitor);
    if (!a) return std::unexpected(a.error());
    return a->y;
}

std::expected<std::uint32_t, std::string> X11ScreenCapture::width(MonitorId monitor) {
    auto a = area(monitor);
    if (!a) return std::unexpected(a.error());
    return a->width;
}

std::expected<std::uint32_t, std::string> X11ScreenCapture::height(MonitorId monitor) {
    auto a = area(monitor);
    if (!a) return std::unexpected(a.error());
    return a->height;
}

std::expected<codec::RgbaImage, std::string> X11ScreenCapture::capture(MonitorId monitor) {
    auto a = area(monitor);
    if (!a) return std::unexpected(a.error());
    // Uses the buffer prepare_captures made for this monitor, but only when its size still
    // matches.
    return capture_into(*a, take_spare(monitor.index, std::size_t{a->width} * a->height * 4));
}

void X11ScreenCapture::warm_up() {
    auto display = connection();
    // Lists the monitors first so the segment can be sized for the largest. Nothing happens
    // without MIT-SHM or when an existing segment is already big enough.
    if (!display || !monitors() || !XShmQueryExtension(*display)) return;
    Display* dpy = *display;
    std::size_t largest = 0;
    for (const Area& a : areas_) largest = std::max(largest, std::size_t{a.width} * a.height * 4);
    // Monitors of 1920x1080 and 3840x2160 need 8294400 and 33177600 bytes, so the default cap of
    // 8388608 wins.
    const std::size_t bytes = std::min(largest, shm_bytes_);
    if (bytes == 0 || (shm_ && shm_->size >= bytes)) return;
    try {
        // The thread borrows the caller's connection. capture_into, monitors, prepare_captures and
        // take_spare join it through settle() before using the connection or shm_.
        preparing_ = std::jthread([this, dpy, bytes] {
            XWindowAttributes attributes;
            {
                ErrorTrap trap(dpy);
                if (!XGetWindowAttributes(dpy, DefaultRootWindow(dpy), &attributes) || trap.failed()) return;
            }
            shm_ = std::make_unique<ShmSegment>(dpy, bytes);
            if (!shm_->attached) {
                shm_.reset();
                return;
            }
            // Written here and read into by the server: both sides have
            // touched every page.
            std::memset(shm_->info.shmaddr, 0, shm_->size);
            // Reading the root's first rows makes the server touch the pages as well. A failed
            // read drops the segment, so the first capture makes its own.
            if (!shm_->fill(DefaultRootWindow(dpy), attributes)) shm_.reset();
        });
    } catch (const std::system_error&) {
        // No thread to spare: the first capture makes the segment.
    }
}

void X11ScreenCapture::prepare_captures() {
    settle();
    // Buffers from an earlier freeze are dropped. The new ones follow the current monitor list,
    // one per monitor in its order, so spare_ lines up with areas_.
    spare_.clear();
    if (!monitors()) return;
    std::vector<std::size_t> sizes;
    for (const Area& a : areas_) sizes.push_back(std::size_t{a.width} * a.height * 4);
    try {
        preparing_ = std::jthread([this, sizes = std::move(sizes)] {
            try {
                for (const std::size_t bytes : sizes) spare_.emplace_back(bytes);
            } catch (const std::bad_alloc&) {
                spare_.clear();   // each capture then allocates its own
            }
        });
    } catch (const std::system_error&) {
        // No thread to spare: each capture allocates its own.
    }
}

std::vector<std::uint8_t> X11ScreenCapture::take_spare(std::size_t index, std::size_t bytes) {
    settle();
    std::vector<std::uint8_t> taken;
    // A buffer whose size no longer matches the monitor stays behind, and the capture allocates
    // its own.
    if (index < spare_.size() && spare_[index].size() == bytes) taken = std::move(spare_[index]);
    if (index + 1 >= areas_.size()) spare_.clear();   // the last monitor: nothing else is waiting
    return taken;
}

std::expected<codec::RgbaImage, std::string> X11ScreenCapture::capture_area(std::int32_t x, std::int32_t y,
                                                                           std::uint32_t width, std::uint32_t height) {
    // Arbitrary areas get no spare buffer.
    return capture_into(Area{x, y, width, height}, {});
}

std::expected<codec::RgbaImage, std::string> X11ScreenCapture::capture_into(const Area& a,
                                                                           std::vector<std::uint8_t> storage) {
    settle();
    const std::int32_t x = a.x, y = a.y;
    const std::uint32_t width = a.width, height = a.height;
    auto display = connection();
    if (!display) return std::unexpected(display.error());
    Display* dpy = *display;
    // An empty area is refused before any server request.
    if (width == 0 || height == 0) return std::unexpected(std::string("the monitor has no area"));
    const Window root = DefaultRootWindow(dpy);
    XWindowAttributes attributes;
    {
        ErrorTrap trap(dpy);
        if (!XGetWindowAttributes(dpy, root, &attributes) || trap.failed())
            return std::unexpected(std::string("cannot read the root window"));
    }
    // The bounds are summed in 64 bits, so a width near 2^32 cannot wrap past the check. The area
    // must lie wholly inside the root.
    if (x < 0 || y < 0 || std::int64_t{x} + width > attributes.width || std::int64_t{y} + height > attributes.height)
        return std::unexpected(std::string("the monitor lies outside the screen"));

    if (XShmQueryExtension(dpy)) {
        // Enough for 32 bits per pixel, or for a band of them.
        const std::size_t bytes = std::min(std::size_t{width} * height * 4, shm_bytes_);
        // A segment too small for this area is replaced, while a larger one is kept and reused.
        if (!shm_ || shm_->size < bytes) {
            shm_.reset();
            shm_ = std::make_unique<ShmSegment>(dpy, bytes);
        }
        if (shm_->attached) {
            if (auto image = shm_->grab(root, attributes, x, y, width, height, storage)) return std::move(*image);
        }
        // Reached when attaching or grabbing failed. The segment is dropped, so the next capture
        // tries a fresh one.
        shm_.reset();
    }

    ErrorTrap trap(dpy);
    // The fallback reads the whole area in one request into memory Xlib allocates, then converts
    // it into storage.
    XImage* image = XGetImage(dpy, root, x, y, width, height, AllPlanes, ZPixmap);
    if (!image || trap.failed()) {
        if (image) XDestroyImage(image);
        return std::unexpected(std::string("cannot read the screen's pixels"));
    }
    codec::RgbaImage out = to_rgba(*image, std::move(storage));
    XDestroyImage(image);
    return out;
}

}  // namespace platform::x11

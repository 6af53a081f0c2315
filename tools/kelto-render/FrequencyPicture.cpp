// Spectrogram analysis with FFTW and drawing with cairo.
#include "tools/kelto-render/FrequencyPicture.h"

#include <cairo.h>
#include <fftw3.h>
#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "tools/kelto-render/AudioFile.h"

namespace render {

namespace {

// cairo's PNG writer hands its bytes here: the temporary file's descriptor, never its name.
cairo_status_t writeToDescriptor(void* closure, const unsigned char* data, unsigned int length) {
    // The closure points at the local descriptor in writeSpectrogram, which stays open until cairo
    // has delivered its last piece. One call to write() may take only part of a piece, so the loop
    // moves on by what was taken.
    const int fd = *static_cast<const int*>(closure);
    while (length > 0) {
        const ssize_t written = write(fd, data, length);
        // A signal that arrives before a byte is written is no error: the same bytes are tried
        // again.
        if (written < 0 && errno == EINTR) continue;
        // Zero counts as failure too, since retrying without progress could loop for good.
        if (written <= 0) return CAIRO_STATUS_WRITE_ERROR;
        data += written;
        length -= static_cast<unsigned int>(written);
    }
    return CAIRO_STATUS_SUCCESS;
}

// FFTW's planner is not thread-safe; executing a plan is.
std::mutex plannerMutex;

// The floor serves three purposes: spectrumColumns raises quieter levels to it, colourFor maps it
// to the darkest stop, and the colour bar ends there.
constexpr double kFloorDb = -100.0;
constexpr double kTopDb = 0.0;

// Layout of the picture, in pixels.
constexpr int kColourBarSpace = 90;
// What the colour bar leaves is halved: (1600 - 90) / 2 = 755 pixels for each panel.
constexpr int kPanelWidth = (kSpectrogramWidth - kColourBarSpace) / 2;
constexpr int kMarginLeft = 64;
constexpr int kMarginRight = 14;
constexpr int kMarginTop = 40;
constexpr int kMarginBottom = 50;
// 755 - 64 - 14 = 677 pixels, which is also the number of spectrum columns computed, one for each
// pixel.
constexpr int kPlotWidth = kPanelWidth - kMarginLeft - kMarginRight;
// 640 - 40 - 50 = 550 pixels, the rows of a panel with a single plot.
constexpr int kPlotHeight = kSpectrogramHeight - kMarginTop - kMarginBottom;
constexpr int kChannelGap = 26;  // between a left and a right channel's plot, room for the second title

struct Rgb {
    double r, g, b;
};

// Dark to bright, so that loud partials stand out against a quiet background.
constexpr Rgb kColourStops[] = {
    {0.00, 0.00, 0.02}, {0.17, 0.04, 0.35}, {0.64, 0.14, 0.42}, {0.95, 0.39, 0.23}, {0.99, 1.00, 0.64},
};

// Interpolates linearly between neighbouring stops. With five stops, -10 dB gives t = 0.9 and x =
// 3.6, so it lies 0.6 of the way from stop 3 to stop 4.
Rgb colourFor(double db) {
    double t = std::clamp((db - kFloorDb) / (kTopDb - kFloorDb), 0.0, 1.0);
    constexpr int last = static_cast<int>(std::size(kColourStops)) - 1;
    double x = t * last;
    // At the top level x is 4; holding i at 3 keeps i + 1 inside the table, and f becomes 1, which
    // is the last stop exactly.
    int i = std::min(static_cast<int>(x), last - 1);
    double f = x - i;
    const Rgb& a = kColourStops[i];
    const Rgb& b = kColourStops[i + 1];
    return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f};
}

// Doubles from 1024 until the frame lasts at least 0.09 s or reaches 32768 samples, so the
// frequency resolution stays similar across rates. 44100 Hz needs 3969 samples and gets 4096;
// 48000 Hz needs 4320 and gets 8192.
int fftSizeFor(int sampleRate) {
    int n = 1024;
    while (n < sampleRate * 0.09 && n < 32768) n *= 2;
    return n;
}

// Draws in the current source colour with the baseline at y. alignX is the share of the text's
// width that lies left of x: 0 starts there, 0.5 centres, 1 ends there.
void text(cairo_t* cr, double x, double y, const std::string& s, double alignX, double size) {
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    cairo_move_to(cr, x - e.x_advance * alignX, y);
    cairo_show_text(cr, s.c_str());
}

// %g drops trailing zeros, so 50 gives "50" and 2000 gives "2k".
std::string hertzLabel(double hz) {
    char buffer[32];
    if (hz >= 1000.0)
        std::snprintf(buffer, sizeof buffer, "%gk", hz / 1000.0);
    else
        std::snprintf(buffer, sizeof buffer, "%g", hz);
    return buffer;
}

// Picks the smallest step that makes at most ten intervals: for 26 s, a step of 2 would make 13,
// so 5 is taken.
double timeStep(double seconds) {
    for (double step : {0.1, 0.2, 0.5, 1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 300.0, 600.0, 1800.0})
        if (seconds / step <= 10.0) return step;
    return 3600.0;
}

// One spectrogram of `signal` at (plotX, plotY), kPlotWidth wide and `plotHeight` high, with its
// frequency axis and `title` above it.
void drawPlot(cairo_t* cr, int plotX, int plotY, int plotHeight, const std::vector<float>& signal, int sampleRate,
              double lowHz, double highHz, const std::string& title) {
    // One level for each pixel, stored column after column, so the copy below needs no scaling.
    std::vector<float> levels = spectrumColumns(signal, sampleRate, kPlotWidth, plotHeight, lowHz, highHz);

    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kPlotWidth, plotHeight);
    // cairo requires a flush before its pixels are touched directly, and mark_dirty afterwards so
    // that it notices the change.
    cairo_surface_flush(image);
    unsigned char* data = cairo_image_surface_get_data(image);
    int stride = cairo_image_surface_get_stride(image);
    for (int col = 0; col < kPlotWidth; ++col) {
        for (int row = 0; row < plotHeight; ++row) {
            Rgb c = colourFor(levels[static_cast<size_t>(col) * plotHeight + row]);
            // Row 0 is the lowest frequency but image memory starts at the top, hence the flip.
            // The stride counts bytes, so it is applied before the cast to 32-bit pixels.
            auto* pixel = reinterpret_cast<uint32_t*>(data + (plotHeight - 1 - row) * stride) + col;
            *pixel = (static_cast<uint32_t>(c.r * 255.0 + 0.5) << 16) |
                     (static_cast<uint32_t>(c.g * 255.0 + 0.5) << 8) | static_cast<uint32_t>(c.b * 255.0 + 0.5);
        }
    }
    cairo_surface_mark_dirty(image);
    cairo_set_source_surface(cr, image, plotX, plotY);
    cairo_paint(cr);
    // Drops only this function's reference; the context holds its own until another source is set.
    cairo_surface_destroy(image);

    cairo_set_source_rgb(cr, 0.92, 0.92, 0.92);
    text(cr, plotX, plotY - 14, title, 0.0, 15);

    // Frequency axis: log scale, ticks at 1-2-5 steps.
    const double logSpan = std::log(highHz / lowHz);
    cairo_set_line_width(cr, 1.0);
    // Runs over 10, 20, 50, 100 and so on, and skips what lies outside the range. The small
    // tolerance keeps a tick that falls exactly on an edge, such as 20 Hz.
    for (double decade = 10.0; decade <= 100000.0; decade *= 10.0) {
        for (double m : {1.0, 2.0, 5.0}) {
            double hz = decade * m;
            if (hz < lowHz - 1e-9 || hz > highHz + 1e-9) continue;
            // The same log mapping as the rows of spectrumColumns, so lines and picture agree. In
            // a range of 20 to 20000 Hz, 1000 Hz lies log(50) / log(1000) = 0.566 of the height
            // above the bottom.
            double y = plotY + plotHeight - std::log(hz / lowHz) / logSpan * plotHeight;
            cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, 0.18);
            // A line one pixel wide is sharp only when centred on a pixel, hence the half.
            cairo_move_to(cr, plotX, std::round(y) + 0.5);
            cairo_line_to(cr, plotX + kPlotWidth, std::round(y) + 0.5);
            cairo_stroke(cr);
            cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
            text(cr, plotX - 6, y + 4, hertzLabel(hz), 1.0, 11);
        }
    }
    cairo_set_source_rgb(cr, 0.6, 0.6, 0.6);
    cairo_rectangle(cr, plotX - 0.5, plotY - 0.5, kPlotWidth + 1, plotHeight + 1);
    cairo_stroke(cr);
}

// A panel of one stereo signal: one spectrogram when both channels are the same, else the left
// channel's above the right one's, so that channels shifted apart can be told apart.
void drawPanel(cairo_t* cr, int left, const std::vector<float>& leftChannel, const std::vector<float>& rightChannel,
               int sampleRate, double lowHz, double highHz, const std::string& title) {
    const int plotX = left + kMarginLeft;
    const int plotY = kMarginTop;
    const std::vector<float>& signal = leftChannel;
    // The comparison is exact: a single differing sample is enough to split the panel.
    if (leftChannel == rightChannel) {
        drawPlot(cr, plotX, plotY, kPlotHeight, leftChannel, sampleRate, lowHz, highHz, title);
    } else {
        // (550 - 26) / 2 = 262 pixels for each channel. The lower plot is placed from the bottom
        // edge up, so both end flush with the panel and an odd remainder goes into the gap.
        const int half = (kPlotHeight - kChannelGap) / 2;
        drawPlot(cr, plotX, plotY, half, leftChannel, sampleRate, lowHz, highHz, title + "  (left)");
        drawPlot(cr, plotX, plotY + kPlotHeight - half, half, rightChannel, sampleRate, lowHz, highHz, "right");
    }
    // The rotation for the vertical axis title must not reach the time axis below, so it is undone
    // by the restore.
    cairo_save(cr);
    cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
    cairo_move_to(cr, left + 16, plotY + kPlotHeight / 2.0);
    cairo_rotate(cr, -M_PI / 2.0);
    cairo_set_font_size(cr, 12);
    cairo_text_extents_t e;
    cairo_text_extents(cr, "frequency (Hz)", &e);
    // After the rotation, x runs up the page; moving back by half the text's width centres it on
    // the panel.
    cairo_rel_move_to(cr, -e.x_advance / 2.0, 0);
    cairo_show_text(cr, "frequency (Hz)");
    cairo_restore(cr);

    // Time axis in seconds.
    const double seconds = sampleRate > 0 ? static_cast<double>(signal.size()) / sampleRate : 0.0;
    if (seconds > 0.0) {
        double step = timeStep(seconds);
        // Each tick is computed as k * step, so rounding errors do not add up; the tolerance keeps
        // a tick at the very end.
        for (int k = 0; k * step <= seconds + 1e-9; ++k) {
            double t = k * step;
            double x = plotX + t / seconds * kPlotWidth;
            cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, 0.18);
            cairo_move_to(cr, std::round(x) + 0.5, plotY);
            // Spans both channel plots and the gap between them, plus 4 pixels that point at the
            // label.
            cairo_line_to(cr, std::round(x) + 0.5, plotY + kPlotHeight + 4);
            cairo_stroke(cr);
            char label[32];
            std::snprintf(label, sizeof label, "%g", t);
            cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
            text(cr, x, plotY + kPlotHeight + 17, label, 0.5, 11);
        }
    }
    text(cr, plotX + kPlotWidth / 2.0, plotY + kPlotHeight + 38, "time (s)", 0.5, 12);
}

// Paints the scale one pixel row at a time through colourFor, so the bar shows the very colours
// the plots use. It covers the full plot height, even beside a split panel.
void drawColourBar(cairo_t* cr) {
    const double x = kSpectrogramWidth - kColourBarSpace + 14;
    const double width = 16;
    for (int y = 0; y < kPlotHeight; ++y) {
        // Samples the middle of each pixel row: the top one stands for about -0.09 dB, the bottom
        // one for about -99.91 dB.
        double db = kTopDb - (kTopDb - kFloorDb) * (y + 0.5) / kPlotHeight;
        Rgb c = colourFor(db);
        cairo_set_source_rgb(cr, c.r, c.g, c.b);
        cairo_rectangle(cr, x, kMarginTop + y, width, 1);
        cairo_fill(cr);
    }
    cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
    for (double db = kTopDb; db >= kFloorDb - 1e-9; db -= 20.0) {
        double y = kMarginTop + (kTopDb - db) / (kTopDb - kFloorDb) * kPlotHeight;
        char label[16];
        std::snprintf(label, sizeof label, "%g", db);
        text(cr, x + width + 5, y + 4, label, 0.0, 11);
    }
    text(cr, x + width / 2.0, kMarginTop - 14, "dB", 0.5, 12);
}

}  // namespace

// Each column is one windowed FFT frame whose bins are mapped to log-spaced rows; the level of a
// row is at index col * rows + row. Buffers and plan belong to the call, so concurrent calls share
// only the planner lock.
std::vector<float> spectrumColumns(const std::vector<float>& signal, int sampleRate, int columns, int rows,
                                   double lowHz, double highHz) {
    std::vector<float> levels(static_cast<size_t>(columns) * static_cast<size_t>(rows), static_cast<float>(kFloorDb));
    // With an empty signal, a rate of zero or a range that does not rise from above zero, the
    // result stays at the floor. The negated comparisons also catch NaN limits.
    if (columns <= 0 || rows <= 0 || sampleRate <= 0 || signal.empty() || !(highHz > lowHz) || !(lowHz > 0.0))
        return levels;
    const int n = fftSizeFor(sampleRate);
    const int bins = n / 2 + 1;
    double* frame = fftw_alloc_real(static_cast<size_t>(n));
    fftw_complex* spectrum = fftw_alloc_complex(static_cast<size_t>(bins));
    fftw_plan plan;
    {
        std::lock_guard<std::mutex> lock(plannerMutex);
        // FFTW_ESTIMATE plans without trial runs. The plan is bound to these two arrays, so they
        // must outlive it.
        plan = fftw_plan_dft_r2c_1d(n, frame, spectrum, FFTW_ESTIMATE);
    }
    std::vector<double> window(static_cast<size_t>(n));
    double windowSum = 0.0;
    for (int i = 0; i < n; ++i) {
        // A Hann window fades the frame to zero at its ends; without it, the cut edges would smear
        // each partial over many bins.
        window[i] = 0.5 - 0.5 * std::cos(2.0 * M_PI * i / n);
        windowSum += window[i];
    }
    // Amplitude scale: a full-scale sine on a bin centre reads 1.0, i.e. 0 dB.
    const double scale = 2.0 / windowSum;
    const double binHz = static_cast<double>(sampleRate) / n;
    std::vector<double> amplitude(static_cast<size_t>(bins));
    const double ratio = highHz / lowHz;
    const long long length = static_cast<long long>(signal.size());

    for (int col = 0; col < columns; ++col) {
        // Columns sit at the middle of equal slices: 10 columns over 1000 samples are centred on
        // 50, 150 and so on up to 950.
        long long centre = static_cast<long long>((col + 0.5) / columns * static_cast<double>(length));
        long long start = centre - n / 2;
        for (int i = 0; i < n; ++i) {
            long long t = start + i;
            // Frames near either end reach past the signal, and the part outside reads as silence.
            double x = (t >= 0 && t < length) ? signal[static_cast<size_t>(t)] : 0.0;
            // One NaN or infinite sample would spoil every bin of its frame, so it counts as zero.
            frame[i] = std::isfinite(x) ? x * window[i] : 0.0;
        }
        fftw_execute(plan);
        for (int b = 0; b < bins; ++b) amplitude[b] = std::hypot(spectrum[b][0], spectrum[b][1]) * scale;
        for (int row = 0; row < rows; ++row) {
            // The row's edges as fractional bin numbers. At 44100 Hz a bin is 10.77 Hz wide, so a
            // lower edge of 20 Hz is 1.86; with 550 rows up to 20000 Hz the upper edge is 1.88,
            // which takes the interpolating branch. Rows grow past one bin near 850 Hz.
            double from = lowHz * std::pow(ratio, static_cast<double>(row) / rows) / binHz;
            double to = lowHz * std::pow(ratio, static_cast<double>(row + 1) / rows) / binHz;
            double level;
            if (to - from < 1.0) {
                // Several rows share a bin: interpolate between the two neighbours of the row's centre.
                double at = 0.5 * (from + to);
                // Keeps b + 1 within the spectrum when the row touches the last bin.
                int b = std::min(static_cast<int>(at), bins - 2);
                double f = at - b;
                level = amplitude[b] + (amplitude[b + 1] - amplitude[b]) * f;
            } else {
                // A row spans several bins: the strongest of them, so that narrow partials stay visible.
                int b0 = std::clamp(static_cast<int>(std::lround(from)), 0, bins - 1);
                int b1 = std::clamp(static_cast<int>(std::lround(to)), 0, bins - 1);
                level = 0.0;
                for (int b = b0; b <= b1; ++b) level = std::max(level, amplitude[b]);
            }
            // The lower bound keeps log10 away from zero; it equals -240 dB, far below the floor
            // applied next.
            double db = 20.0 * std::log10(std::max(level, 1e-12));
            levels[static_cast<size_t>(col) * rows + row] = static_cast<float>(std::max(db, kFloorDb));
        }
    }
    {
        // Destroying a plan touches the planner's shared state, so it needs the same lock as
        // creating one.
        std::lock_guard<std::mutex> lock(plannerMutex);
        fftw_destroy_plan(plan);
    }
    fftw_free(spectrum);
    fftw_free(frame);
    return levels;
}

// Draws everything in memory first and creates the temporary file only then, so the file exists
// just for the time of writing.
bool writeSpectrogram(const std::string& path, const StereoSignal& input, const StereoSignal& output, int sampleRate,
                      const SpectrogramLabels& labels, std::string& error) {
    const double lowHz = 20.0;
    // Nothing exists above half the sample rate: at 32000 Hz the axis ends at 16000. Both panels
    // share the range, so they compare directly.
    const double highHz = std::min(20000.0, sampleRate / 2.0);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSpectrogramWidth, kSpectrogramHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.09, 0.09, 0.11);
    cairo_paint(cr);
    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    drawPanel(cr, 0, input.left, input.right, sampleRate, lowHz, highHz, labels.left);
    drawPanel(cr, kPanelWidth, output.left, output.right, sampleRate, lowHz, highHz, labels.right);
    drawColourBar(cr);
    cairo_destroy(cr);

    int fd = -1;
    std::string temp = createTempBeside(path, fd, error);
    // An empty name means that createTempBeside failed and has already set the error.
    bool ok = !temp.empty();
    if (ok) {
        cairo_status_t status = cairo_surface_write_to_png_stream(surface, writeToDescriptor, &fd);
        // Closed before the rename and checked, because a file system may report a failed write
        // only at this point.
        const bool closed = close(fd) == 0;
        if (status != CAIRO_STATUS_SUCCESS || !closed) {
            error = "cannot write " + path + ": " +
                    (status != CAIRO_STATUS_SUCCESS ? cairo_status_to_string(status) : std::strerror(errno));
            discardTemp(temp);
            ok = false;
        } else {
            // On failure replaceWith sets the error and removes the temporary file itself, so no
            // discardTemp is needed here.
            ok = replaceWith(temp, path, error);
        }
    }
    cairo_surface_destroy(surface);
    return ok;
}

// cairo goes first because its font caches hold fontconfig objects. No cairo object may be alive
// at this point.
void releaseDrawingCaches() {
    cairo_debug_reset_static_data();
    FcFini();
}

}  // namespace render

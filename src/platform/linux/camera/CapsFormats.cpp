/*
 * Flattens GStreamer capabilities into a list of camera formats. For each structure, read()
 * settles the encoding and the highest frame rate, then adds one entry per size from sizes().
 * maxRate() and intSpans() take a field as a single value, a range or a list, and call themselves
 * for the values inside a list. A structure without a usable rate, size or pixel format adds
 * nothing.
 */
#include "platform/linux/camera/CapsFormats.h"

#include <gst/gst.h>

#include <QString>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

struct Rate {
    int numerator = 0;
    int denominator = 1;
    bool faster(const Rate& other) const
    {
        // Cross-multiplying in 64 bits avoids rounding and overflow: 30000/1001 against 30/1
        // compares 30000 with 30030, so it is not faster. Both denominators must be positive for
        // this to hold.
        return int64_t(numerator) * other.denominator > int64_t(other.numerator) * denominator;
    }
};

// The highest rate a framerate field allows; none without one.
std::optional<Rate> maxRate(const GValue* value)
{
    if (!value)
        return std::nullopt;
    if (GST_VALUE_HOLDS_FRACTION(value))
        return Rate{gst_value_get_fraction_numerator(value), gst_value_get_fraction_denominator(value)};
    // The upper end is itself a fraction value, so 5/1 to 30/1 yields 30/1.
    if (GST_VALUE_HOLDS_FRACTION_RANGE(value))
        return maxRate(gst_value_get_fraction_range_max(value));
    if (GST_VALUE_HOLDS_LIST(value)) {
        std::optional<Rate> best;
        for (guint i = 0; i < gst_value_list_get_size(value); ++i) {
            auto rate = maxRate(gst_value_list_get_value(value, i));
            // List entries of other types give no rate and are passed over.
            if (rate && (!best || rate->faster(*best)))
                best = rate;
        }
        return best;
    }
    return std::nullopt;
}

// Every value an int field allows, as ranges: a single int, a range, a list.
std::vector<std::pair<int, int>> intSpans(const GValue* value)
{
    if (!value)
        return {};
    // Equal ends mark a fixed value, which is how sizes() tells it from a range.
    if (G_VALUE_HOLDS_INT(value))
        return {{g_value_get_int(value), g_value_get_int(value)}};
    if (GST_VALUE_HOLDS_INT_RANGE(value))
        return {{gst_value_get_int_range_min(value), gst_value_get_int_range_max(value)}};
    if (GST_VALUE_HOLDS_LIST(value)) {
        std::vector<std::pair<int, int>> spans;
        for (guint i = 0; i < gst_value_list_get_size(value); ++i)
            for (auto span : intSpans(gst_value_list_get_value(value, i)))
                spans.push_back(span);
        return spans;
    }
    return {};
}

bool within(int value, const std::vector<std::pair<int, int>>& spans)
{
    return std::any_of(spans.begin(), spans.end(), [&](auto span) { return value >= span.first && value <= span.second; });
}

std::vector<std::pair<int, int>> sizes(const GstStructure* structure)
{
    const auto widths = intSpans(gst_structure_get_value(structure, "width"));
    const auto heights = intSpans(gst_structure_get_value(structure, "height"));
    if (widths.empty() || heights.empty())
        return {};
    // One fixed width and height is an exact size, to be listed as it is.
    if (widths.size() == 1 && heights.size() == 1 && widths[0].first == widths[0].second &&
        heights[0].first == heights[0].second)
        return {{widths[0].first, heights[0].first}};
    std::vector<std::pair<int, int>> found;
    int largestWidth = 0, largestHeight = 0;
    for (auto span : widths)
        largestWidth = std::max(largestWidth, span.second);
    for (auto span : heights)
        largestHeight = std::max(largestHeight, span.second);
    // Widths 160 to 1920 with heights 120 to 1080 give 1920×1080 here, then 1280×720 and 640×480
    // below; the comparison with the first entry keeps 1920×1080 from appearing twice.
    found.emplace_back(largestWidth, largestHeight);
    for (auto common : {std::pair{1920, 1080}, std::pair{1280, 720}, std::pair{640, 480}})
        if (common != found.front() && within(common.first, widths) && within(common.second, heights))
            found.push_back(common);
    return found;
}

}

std::vector<CameraFormat> CapsFormats::read(const GstCaps* caps)
{
    std::vector<CameraFormat> formats;
    if (!caps || gst_caps_is_any(caps))
        return formats;
    for (guint i = 0; i < gst_caps_get_size(caps); ++i) {
        const GstStructure* structure = gst_caps_get_structure(caps, i);
        CameraFormat format;
        if (gst_structure_has_name(structure, "image/jpeg")) {
            format.encoding = CameraFormat::Encoding::mjpeg;
        } else if (gst_structure_has_name(structure, "video/x-raw")) {
            const gchar* pixelFormat = gst_structure_get_string(structure, "format");
            // Null also when the field holds a list of pixel formats instead of one string; such a
            // structure is skipped.
            if (!pixelFormat)
                continue;
            format.encoding = CameraFormat::Encoding::raw;
            format.pixelFormat = QString::fromUtf8(pixelFormat);
        } else {
            continue;
        }
        const auto rate = maxRate(gst_structure_get_value(structure, "framerate"));
        // GStreamer writes a variable frame rate as 0/1, which gives no rate to list.
        if (!rate || rate->numerator <= 0 || rate->denominator <= 0)
            continue;
        format.rateNumerator = rate->numerator;
        format.rateDenominator = rate->denominator;
        // The same `format` is reused: encoding and rate stay, only the size changes between
        // copies.
        for (auto [width, height] : sizes(structure)) {
            if (width <= 0 || height <= 0)
                continue;
            format.width = width;
            format.height = height;
            formats.push_back(format);
        }
    }
    return formats;
}

/*
 * Asks the X server which outputs show a picture and matches them with Qt's screens. read() works
 * in stages: the list of outputs, then their details and connector types, then the CRTC that
 * drives each active one. The requests of a stage are sent together, and their cookies and replies
 * sit in arrays that share the output's index. A missing reply drops or thins out the output
 * concerned instead of ending the whole read.
 */
#include "platform/linux/screens/RandrOutputs.h"

#include "platform/linux/x11/X11Display.h"

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

namespace {

// xcb replies are allocated with malloc, so they have to be released with free and not with
// delete.
template <typename Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

// A null reply is fine here: the pointer is then empty and free is not called.
template <typename Reply>
Owned<Reply> own(Reply* reply)
{
    return Owned<Reply>(reply, &std::free);
}

// The "current" resources request used below arrived with RandR 1.3. A server answering 1.2 is
// refused, while 1.3, 1.6 and 2.0 pass.
bool hasRandr13(xcb_connection_t* c)
{
    // This data is cached by the connection and belongs to it, so it is not wrapped in own().
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_randr_id);
    if (!extension || !extension->present)
        return false;
    auto version = own(xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 3), nullptr));
    return version && (version->major_version > 1 || (version->major_version == 1 && version->minor_version >= 3));
}

QString atomName(xcb_connection_t* c, xcb_atom_t atom)
{
    auto reply = own(xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atom), nullptr));
    if (!reply)
        return {};
    return QString::fromLatin1(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()));
}

} // namespace

std::vector<RandrOutput> RandrOutputs::read()
{
    xcb_connection_t* c = X11Display::connection();
    return c ? read(c, X11Display::root()) : std::vector<RandrOutput>{};
}

std::vector<RandrOutput> RandrOutputs::read(xcb_connection_t* c, uint32_t root)
{
    std::vector<RandrOutput> result;
    if (!c || !root || !hasRandr13(c))
        return result;
    auto resources = own(xcb_randr_get_screen_resources_current_reply(
        c, xcb_randr_get_screen_resources_current(c, root), nullptr));
    if (!resources)
        return result;
    const xcb_timestamp_t stamp = resources->config_timestamp;
    // ids points into the resources reply, which has to stay alive while the requests are built.
    const xcb_randr_output_t* ids = xcb_randr_get_screen_resources_current_outputs(resources.get());
    const int count = xcb_randr_get_screen_resources_current_outputs_length(resources.get());

    constexpr std::string_view kConnectorType = "ConnectorType";
    // The true asks for an existing atom only. If no one has defined the name, the atom is none,
    // no property is requested and the types stay unknown.
    auto connectorTypeAtom = own(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, true, uint16_t(kConnectorType.size()), kConnectorType.data()), nullptr));
    xcb_atom_t connectorType = XCB_ATOM_NONE;
    if (connectorTypeAtom)
        connectorType = connectorTypeAtom->atom;

    // Every request goes out before the first answer is awaited: one round trip per kind.
    std::vector<xcb_randr_get_output_info_cookie_t> infoCookies;
    // Holds either one cookie for each output or none at all, so an index into it is also an
    // output index.
    std::vector<xcb_randr_get_output_property_cookie_t> typeCookies;
    for (int i = 0; i < count; ++i) {
        infoCookies.push_back(xcb_randr_get_output_info(c, ids[i], stamp));
        if (connectorType != XCB_ATOM_NONE)
            typeCookies.push_back(
                xcb_randr_get_output_property(c, ids[i], connectorType, XCB_ATOM_ANY, 0, 1, false, false));
    }
    std::vector<Owned<xcb_randr_get_output_info_reply_t>> infos;
    // Only outputs that show something have a picture to ask about.
    std::vector<std::optional<xcb_randr_get_crtc_info_cookie_t>> crtcCookies;
    for (int i = 0; i < count; ++i) {
        infos.push_back(own(xcb_randr_get_output_info_reply(c, infoCookies[i], nullptr)));
        const auto& info = infos.back();
        // An output that is off or unplugged gets an empty cookie, which keeps the positions
        // aligned.
        if (info && info->crtc != XCB_NONE && info->connection == XCB_RANDR_CONNECTION_CONNECTED)
            crtcCookies.emplace_back(xcb_randr_get_crtc_info(c, info->crtc, stamp));
        else
            crtcCookies.emplace_back();
    }
    std::vector<xcb_atom_t> types(count, XCB_ATOM_NONE);
    for (size_t i = 0; i < typeCookies.size(); ++i) {
        auto property = own(xcb_randr_get_output_property_reply(c, typeCookies[i], nullptr));
        // Type, format and count are checked before the data is read as one atom; anything else
        // leaves the type unknown.
        if (property && property->type == XCB_ATOM_ATOM && property->format == 32 && property->num_items == 1)
            types[i] = *reinterpret_cast<const xcb_atom_t*>(xcb_randr_get_output_property_data(property.get()));
    }

    for (int i = 0; i < count; ++i) {
        // A cookie exists only where the output's info reply arrived, so infos[i] is not null past
        // this point.
        if (!crtcCookies[i])
            continue;
        auto crtc = own(xcb_randr_get_crtc_info_reply(c, *crtcCookies[i], nullptr));
        // A CRTC without a size is disabled and shows nothing.
        if (!crtc || crtc->width == 0 || crtc->height == 0)
            continue;
        const auto& info = infos[i];
        RandrOutput output;
        output.name = QString::fromUtf8(reinterpret_cast<const char*>(xcb_randr_get_output_info_name(info.get())),
                                        xcb_randr_get_output_info_name_length(info.get()));
        output.millimetres = QSize(int(info->mm_width), int(info->mm_height));
        output.shows = QRect(crtc->x, crtc->y, crtc->width, crtc->height);
        // The property's value is itself an atom, and its name, such as "HDMI", takes one more
        // round trip.
        if (types[i] != XCB_ATOM_NONE)
            output.connectorType = atomName(c, types[i]);
        result.push_back(std::move(output));
    }
    return result;
}

// The result points into outputs and is valid only as long as that vector is unchanged.
const RandrOutput* RandrOutputs::showing(const std::vector<RandrOutput>& outputs, const QString& screenName,
                                         const QRect& nativeGeometry)
{
    // Names are tried for all outputs before any geometry, because mirrored outputs share one
    // rectangle: with two showing 1920 x 1080 at (0, 0), only the name tells them apart.
    for (const RandrOutput& output : outputs)
        if (output.name == screenName)
            return &output;
    for (const RandrOutput& output : outputs)
        if (output.shows == nativeGeometry)
            return &output;
    return nullptr;
}

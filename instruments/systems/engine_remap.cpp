/*
 * Turns the ids of an engine 1 gauge into those of another engine by adding a multiple of a stride
 * looked up in a range table, one table for tokens and one for key events. The service callback
 * drives the work at pre-install: it takes the engine from the parameter text, then walks the
 * element tree and the mouse list and overwrites the ids in place. Ids shifted to engine 2, 3 or 4
 * fall outside every table range, so a second pass leaves them alone.
 */
#include "instruments/systems/engine_remap.h"

#include <cstdint>
#include <limits>

#include "host/module.h"
#include "instruments/frame/params.h"

namespace pelmar {
namespace {

using namespace host;

template <typename Id>
struct StrideRange {
    // Both ends belong to the range. In the tables below the stride equals the number of ids in
    // the range: 127 to 161 is 35 ids, so engine 2 starts at 162.
    Id first;
    Id last;
    Id stride;
};

// Token ids of engine 1 and their distance to engine 2.
constexpr StrideRange<std::int32_t> token_strides[] = {
    {127, 161, 35}, {390, 428, 39}, {558, 567, 10}, {608, 608, 1}, {624, 642, 19},
    {700, 707, 8},  {732, 733, 2},  {761, 762, 2},  {801, 801, 1},
};

// Key-event ids of engine 1 and their distance to engine 2.
constexpr StrideRange<std::uint32_t> event_strides[] = {
    {65538, 65538, 1}, {65820, 65820, 1}, {65919, 65919, 1}, {65923, 65923, 1},
    {65927, 65932, 6}, {65963, 65967, 5}, {65983, 65987, 5}, {66003, 66007, 5},
    {66081, 66083, 3}, {66126, 66127, 2}, {66300, 66300, 1}, {66313, 66313, 1},
    {66329, 66330, 2}, {66340, 66340, 1}, {66345, 66345, 1}, {66349, 66349, 1},
    {66359, 66359, 1}, {66363, 66363, 1},
};

template <typename Id, std::size_t count>
Id stride_in(const StrideRange<Id> (&table)[count], Id id) {
    for (const StrideRange<Id>& range : table)
        if (id >= range.first && id <= range.last) return range.stride;
    // A stride of 0 makes the shift add nothing, so ids outside the table need no special case in
    // the callers.
    return 0;
}

// Engine digits in the order they are tested: the first found decides.
constexpr char engine_digits[] = {'1', '2', '3', '4'};

void remap_token(ModuleVar& source, std::int32_t engine) { source.id = engine_token(source.id, engine); }

// Handles the element's own sources only; children are left to remap_element_tokens. The kind
// decides which struct the header is viewed as, so it must match the real element type.
void remap_sources(ElementHeader* element, std::int32_t engine) {
    switch (element->kind) {
        case ElementKind::static_image:
            break;
        case ElementKind::needle:
            remap_token(element_as<NeedleElement>(element)->source, engine);
            break;
        case ElementKind::icon:
            remap_token(element_as<IconElement>(element)->source, engine);
            break;
        case ElementKind::string:
            for (ModuleVar& source : element_as<StringElement>(element)->sources) remap_token(source, engine);
            break;
        case ElementKind::slider: {
            auto* slider = element_as<SliderElement>(element);
            remap_token(slider->x.source, engine);
            remap_token(slider->y.source, engine);
            break;
        }
        case ElementKind::moving_image: {
            auto* moving = element_as<MovingImageElement>(element);
            remap_token(moving->source_x, engine);
            remap_token(moving->source_y, engine);
            break;
        }
        case ElementKind::sprite: {
            auto* sprite = element_as<SpriteElement>(element);
            remap_token(sprite->x.source, engine);
            remap_token(sprite->y.source, engine);
            remap_token(sprite->rotation.source, engine);
            break;
        }
    }
}

}  // namespace

std::int32_t token_engine_stride(std::int32_t id) { return stride_in(token_strides, id); }

std::uint32_t event_engine_stride(std::uint32_t id) { return stride_in(event_strides, id); }

std::int32_t engine_from_parameters(const char* text) {
    if (text == nullptr) return 1;
    for (std::int32_t engine = 1; engine <= 4; ++engine)
        if (find_param(text, engine_digits[engine - 1]) != nullptr) return engine;
    // A text without any of the four digits ends here, the same result as no text at all.
    return 1;
}

TokenId engine_token(TokenId id, std::int32_t engine) {
    if (engine <= 1) return id;
    const auto signed_id = static_cast<std::int32_t>(id);
    // The sum is made in 64 bits so that a large engine number cannot overflow it. Token 638 has
    // stride 19, so engine 2 gives 657 and engine 3 gives 676. Strides are never negative, so only
    // the upper limit needs a check.
    const std::int64_t shifted =
        static_cast<std::int64_t>(signed_id) + static_cast<std::int64_t>(engine - 1) * token_engine_stride(signed_id);
    if (shifted > std::numeric_limits<std::int32_t>::max()) return id;
    return static_cast<TokenId>(static_cast<std::int32_t>(shifted));
}

EventId engine_event(EventId id, std::int32_t engine) {
    if (engine <= 1) return id;
    // The guard above keeps engine - 1 positive, so the unsigned cast cannot wrap. Event 65927 has
    // stride 6 and becomes 65939 for engine 3.
    const std::uint64_t shifted =
        static_cast<std::uint64_t>(id) + static_cast<std::uint64_t>(engine - 1) * event_engine_stride(id);
    if (shifted > std::numeric_limits<std::uint32_t>::max()) return id;
    return static_cast<EventId>(shifted);
}

void remap_element_tokens(ElementHeader* root, std::int32_t engine) {
    if (root == nullptr) return;
    remap_sources(root, engine);
    if (root->children == nullptr) return;
    // The child list must end with a null pointer. Elements without a source, such as static
    // images, still have their children visited.
    for (ElementHeader** child = root->children; *child != nullptr; ++child) remap_element_tokens(*child, engine);
}

void remap_mouse_events(MouseRect* rects, std::int32_t engine) {
    if (rects == nullptr) return;
    // The list has no count, so it must close with an end entry. A child whose event is 0 keeps
    // it, because 0 lies in no range.
    for (MouseRect* rect = rects; rect->kind != MouseRectKind::end; ++rect)
        if (rect->kind == MouseRectKind::child) rect->event = engine_event(rect->event, engine);
}

void engine_remap_service(GaugeHeader* gauge, std::uint32_t message, std::uintptr_t) {
    if (message != host::message::pre_install || gauge == nullptr) return;
    // The host pre-installs each placement once; the user word stays as it is.
    const std::int32_t engine = engine_from_parameters(gauge->parameters);
    if (engine == 1) return;
    remap_element_tokens(gauge->root, engine);
    remap_mouse_events(gauge->mouse_rects, engine);
}

}  // namespace pelmar

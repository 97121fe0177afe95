// Engine-index remapping: one engine gauge serves every engine of the panel.
// The simulator numbers the engine 2 instance of a variable or key event at a
// fixed distance (the stride) from the engine 1 instance; engine n uses
// id + (n - 1) x stride. A placement names its engine with a digit in its
// parameter text, and the gauge shifts its own copy of every token and event
// id once, before the host installs it.
#pragma once

#include <cstdint>

#include "host/gauge.h"

namespace pelmar {

// The engine 2 distance of a token id; token ids are compared as signed
// 32-bit numbers, so ids with the top bit set lie below every range. 0 for an
// id of no engine.
std::int32_t token_engine_stride(std::int32_t id);

// The engine 2 distance of a key-event id, compared as unsigned 32-bit
// numbers. 0 for an event of no engine.
std::uint32_t event_engine_stride(std::uint32_t id);

// The engine a parameter text names: 1 without a text or when it holds a "1",
// else 2, 3 or 4 for the first of those digits it holds (in that order of
// tests); a digit behind a comment character does not count. A text naming
// no engine gives 1 (ids stay as they are).
std::int32_t engine_from_parameters(const char* text);

// The id of `engine`'s instance. Engine numbers below 1, ids without a stride
// and shifts that would leave the id's range give the id unchanged.
host::TokenId engine_token(host::TokenId id, std::int32_t engine);
host::EventId engine_event(host::EventId id, std::int32_t engine);

// Shifts every source token of the element tree (all kinds, all depths) and
// the event of every child mouse rectangle to `engine`.
void remap_element_tokens(host::ElementHeader* root, std::int32_t engine);
void remap_mouse_events(host::MouseRect* rects, std::int32_t engine);

// The gauge callback of the per-engine gauges. On pre-install it remaps the
// instance it is given to the engine of its parameter text; the header's
// user word is left alone. Other messages are ignored.
void engine_remap_service(host::GaugeHeader* gauge, std::uint32_t message, std::uintptr_t extra);

}  // namespace pelmar

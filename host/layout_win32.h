// The records a module shares with the host, as a 32-bit Windows process lays
// them out: 4-byte pointers and words, doubles on 8-byte boundaries. A change
// to a record (a field moved, widened or added) breaks the build here rather
// than every module loaded by a host built before it.
#pragma once

#if defined(_WIN32) && !defined(_WIN64)

#include <cstddef>

#include "host/gauge.h"
#include "host/traffic.h"

namespace host::layout_win32 {

// offsetof on the records (standard-layout in all but name: members with
// default initialisers).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(sizeof(ModuleVar) == 40);
// The offsets are checked as well as the size because two fields of equal width that trade places
// leave the size unchanged.
static_assert(offsetof(ModuleVar, id) == 0);
static_assert(offsetof(ModuleVar, pointer) == 4);
static_assert(offsetof(ModuleVar, type) == 8);
// type ends at byte 12, so four bytes of padding come before value. With doubles on 4-byte
// boundaries it would sit at 12 and the check would fail.
static_assert(offsetof(ModuleVar, value) == 16);
static_assert(offsetof(ModuleVar, previous) == 24);
// text ends at byte 36 and four bytes of tail padding make the size 40, a multiple of 8. That
// keeps the doubles aligned in an array such as StringElement::sources.
static_assert(offsetof(ModuleVar, text) == 32);

static_assert(sizeof(Point) == 8);

static_assert(sizeof(Size) == 8);

static_assert(sizeof(FailureRecord) == 8);

// The header holds no doubles, so it needs only 4-byte alignment and has no padding. Its 44 bytes
// are not a multiple of 8: in the element records below, a following 4-byte field starts at 44,
// while a ModuleVar or Channel starts at 48.
static_assert(sizeof(ElementHeader) == 44);
static_assert(offsetof(ElementHeader, kind) == 0);
static_assert(offsetof(ElementHeader, image_id) == 4);
static_assert(offsetof(ElementHeader, position) == 8);
static_assert(offsetof(ElementHeader, image_flags) == 16);
static_assert(offsetof(ElementHeader, failures) == 20);
static_assert(offsetof(ElementHeader, children) == 24);
static_assert(offsetof(ElementHeader, image_size) == 28);
static_assert(offsetof(ElementHeader, gauge) == 36);
static_assert(offsetof(ElementHeader, host_state) == 40);

// 44 for the header, 8 for surface_size and 4 for the surface pointer give 56 without padding.
static_assert(sizeof(StaticElement) == 56);
static_assert(offsetof(StaticElement, surface_size) == 44);
static_assert(offsetof(StaticElement, surface) == 52);

// This size is also the step from one row to the next in NeedleElement::table, so a new field here
// moves every row after the first.
static_assert(sizeof(NeedleRow) == 24);
static_assert(offsetof(NeedleRow, point) == 0);
static_assert(offsetof(NeedleRow, value) == 8);
static_assert(offsetof(NeedleRow, angle) == 16);

static_assert(sizeof(NeedleElement) == 128);
static_assert(offsetof(NeedleElement, pivot) == 44);
// pivot ends at 52, and the doubles inside source push it to the next multiple of 8, which is 56.
static_assert(offsetof(NeedleElement, source) == 56);
static_assert(offsetof(NeedleElement, callback) == 96);
static_assert(offsetof(NeedleElement, table) == 100);
static_assert(offsetof(NeedleElement, row_count) == 104);
// row_count ends at 108, so four bytes of padding precede this double.
static_assert(offsetof(NeedleElement, max_degrees_per_tick) == 112);
static_assert(offsetof(NeedleElement, extra) == 120);

// max_length ends at 244. The record takes the 8-byte alignment of its ModuleVar members, so the
// size is rounded up to 248.
static_assert(sizeof(StringElement) == 248);
static_assert(offsetof(StringElement, sources) == 48);
// Three ModuleVars of 40 bytes follow offset 48: 48 + 120 = 168. Changing ModuleVar or the number
// of sources moves every field from here on.
static_assert(offsetof(StringElement, callback) == 168);
static_assert(offsetof(StringElement, text) == 172);
static_assert(offsetof(StringElement, size) == 176);
static_assert(offsetof(StringElement, text_colour) == 184);
static_assert(offsetof(StringElement, background_colour) == 188);
static_assert(offsetof(StringElement, highlight_colour) == 192);
static_assert(offsetof(StringElement, font) == 196);
// The 32 characters of font are stored in the record itself, not behind a pointer: 196 + 32 = 228.
static_assert(offsetof(StringElement, weight) == 228);
static_assert(offsetof(StringElement, charset) == 232);
static_assert(offsetof(StringElement, draw_flags) == 236);
static_assert(offsetof(StringElement, max_length) == 240);

// 40 for the source, 8 for the scale and 4 for the callback make 52, rounded up to 56 so that
// channels can follow one another, as x and y do in SliderElement.
static_assert(sizeof(Channel) == 56);
static_assert(offsetof(Channel, source) == 0);
static_assert(offsetof(Channel, scale) == 40);
static_assert(offsetof(Channel, callback) == 48);

static_assert(sizeof(SliderElement) == 176);
static_assert(offsetof(SliderElement, x) == 48);
// One Channel after x: 48 + 56 = 104. The same step leads to window_image_id at 160.
static_assert(offsetof(SliderElement, y) == 104);
static_assert(offsetof(SliderElement, window_image_id) == 160);
static_assert(offsetof(SliderElement, window_position) == 164);

static_assert(sizeof(IconElement) == 112);
static_assert(offsetof(IconElement, source) == 48);
static_assert(offsetof(IconElement, callback) == 88);
static_assert(offsetof(IconElement, switch_type) == 92);
static_assert(offsetof(IconElement, image_count) == 96);
// image_count ends at 100, so the double moves up to 104.
static_assert(offsetof(IconElement, scale) == 104);

static_assert(sizeof(Range) == 16);

static_assert(sizeof(MovingImageElement) == 168);
// mask_id fills the four bytes after the header that are padding in the slider and icon records.
// This record therefore has no padding at all, and removing mask_id would leave source_x at 48.
static_assert(offsetof(MovingImageElement, mask_id) == 44);
static_assert(offsetof(MovingImageElement, source_x) == 48);
static_assert(offsetof(MovingImageElement, source_y) == 88);
static_assert(offsetof(MovingImageElement, x) == 128);
static_assert(offsetof(MovingImageElement, y) == 144);
static_assert(offsetof(MovingImageElement, callback_x) == 160);
static_assert(offsetof(MovingImageElement, callback_y) == 164);

static_assert(sizeof(SpriteElement) == 232);
static_assert(offsetof(SpriteElement, texture_centre) == 44);
static_assert(offsetof(SpriteElement, texture_scale_x) == 52);
static_assert(offsetof(SpriteElement, texture_scale_y) == 56);
// The second texture scale ends at 60, so four bytes of padding precede the first Channel. The
// other two follow in steps of 56, at 120 and 176.
static_assert(offsetof(SpriteElement, x) == 64);
static_assert(offsetof(SpriteElement, y) == 120);
static_assert(offsetof(SpriteElement, rotation) == 176);

static_assert(sizeof(Box) == 16);

static_assert(sizeof(MousePoint) == 16);
static_assert(offsetof(MousePoint, gauge) == 8);
static_assert(offsetof(MousePoint, rect) == 12);

// Two 4-byte function pointers fill the first 8 bytes, so scale is aligned without padding. The
// size is also the step through the array at MouseRect::tooltip_args.
static_assert(sizeof(TooltipArgument) == 16);
static_assert(offsetof(TooltipArgument, text) == 4);
static_assert(offsetof(TooltipArgument, scale) == 8);

// There are no doubles here, so the fields are packed in 4-byte steps after the 16-byte box.
// Rectangles are passed as an array, and 56 is the distance between neighbours.
static_assert(sizeof(MouseRect) == 56);
static_assert(offsetof(MouseRect, kind) == 0);
static_assert(offsetof(MouseRect, box) == 4);
static_assert(offsetof(MouseRect, cursor) == 20);
static_assert(offsetof(MouseRect, help_id) == 24);
static_assert(offsetof(MouseRect, flags) == 28);
static_assert(offsetof(MouseRect, event) == 32);
static_assert(offsetof(MouseRect, function) == 36);
static_assert(offsetof(MouseRect, argument) == 40);
static_assert(offsetof(MouseRect, tooltip_text) == 44);
static_assert(offsetof(MouseRect, tooltip_args) == 48);
static_assert(offsetof(MouseRect, tooltip_arg_count) == 52);

static_assert(sizeof(GaugeHeader) == 108);
static_assert(offsetof(GaugeHeader, version) == 0);
static_assert(offsetof(GaugeHeader, name) == 4);
static_assert(offsetof(GaugeHeader, root) == 8);
static_assert(offsetof(GaugeHeader, root_pointer) == 12);
static_assert(offsetof(GaugeHeader, query) == 16);
// query to kill are seven consecutive 4-byte pointers: 16 + 6 x 4 = 40. Only the first and last
// are checked, so the order of the five between them rests on the declaration.
static_assert(offsetof(GaugeHeader, kill) == 40);
static_assert(offsetof(GaugeHeader, size_mm) == 44);
static_assert(offsetof(GaugeHeader, mouse_rects) == 48);
static_assert(offsetof(GaugeHeader, callback) == 52);
static_assert(offsetof(GaugeHeader, user_word) == 56);
static_assert(offsetof(GaugeHeader, parameters) == 60);
static_assert(offsetof(GaugeHeader, user_area) == 64);
// user_area holds ten pointer-sized words, so 64 + 10 x 4 = 104. A change to user_area_words moves
// host_instance.
static_assert(offsetof(GaugeHeader, host_instance) == 104);

// 80 entries of 4 bytes each.
static_assert(sizeof(HostFunctionTable) == 320);

static_assert(sizeof(ImportEntry) == 8);
static_assert(offsetof(ImportEntry, table) == 4);

static_assert(sizeof(ImportTableRecord) == 16);
// The terminating entry with id 0 must directly follow the host entry, so that the two can be read
// as an array of ImportEntry.
static_assert(offsetof(ImportTableRecord, end) == 8);

// Seven 4-byte fields, without padding.
static_assert(sizeof(ModuleLinkage) == 28);
static_assert(offsetof(ModuleLinkage, module_id) == 0);
static_assert(offsetof(ModuleLinkage, init) == 4);
static_assert(offsetof(ModuleLinkage, deinit) == 8);
static_assert(offsetof(ModuleLinkage, flags) == 12);
static_assert(offsetof(ModuleLinkage, status) == 16);
static_assert(offsetof(ModuleLinkage, version) == 20);
static_assert(offsetof(ModuleLinkage, gauges) == 24);

// The size covers just the pointer to the table. Adding or reordering virtual methods does not
// change it, so the slot numbers depend on the declaration order in traffic.h.
static_assert(sizeof(TrafficProvider) == 4);  // the table of virtual methods only

static_assert(sizeof(TrafficInterface) == 4);  // the table of virtual methods only
// 77 x 4 = 308, inside the 320 bytes of the table.
static_assert(entry::get_host_interface * sizeof(HostEntry) == 308);  // byte offset of the last entry used
#pragma GCC diagnostic pop

}  // namespace host::layout_win32

#endif

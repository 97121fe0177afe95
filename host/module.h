// What a gauge module uses of the host: calls through the module's ImportTable,
// and the small helpers every module shares (value conversion, bounded text).
#pragma once

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "host/gauge.h"

#if defined(_WIN32)
// Puts the symbol in the module's export table, where a loader can find it by name.
#define GAU_EXPORT __declspec(dllexport)
#else
// Keeps the symbol visible even when the module is built with hidden visibility as the default.
#define GAU_EXPORT __attribute__((visibility("default")))
#endif

// Each module defines these two records and exports nothing else.
extern "C" GAU_EXPORT host::ImportTableRecord ImportTable;
// A const object at namespace scope has internal linkage by default. This extern declaration has
// to come before the definition for the record to be exported. The C linkage keeps the plain names
// that linkage_symbol and import_table_symbol spell out.
extern "C" GAU_EXPORT const host::ModuleLinkage Linkage;

namespace host {

// Every host call below goes through here. The table pointer is null in a default
// ImportTableRecord, so none of the wrappers may run before it has been filled in. The index is
// not checked against host_table_entries.
template <typename Fn>
inline Fn host_entry(std::size_t index) {
    // The entries are stored under one generic function type. Fn must be the signature that
    // belongs to this index, since the cast hides any mismatch from the compiler.
    return reinterpret_cast<Fn>(ImportTable.host.table->entries[index]);
}

// Truncates toward zero and saturates to the 32-bit range; NaN gives 0.
inline std::int32_t to_int32(double value) {
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(value)) return 0;
    // Casting a double outside the 32-bit range is undefined, so both ends are cut off first: 3e9
    // gives 2147483647.
    if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

inline void lookup_var(ModuleVar* var) { host_entry<LookupVarFn>(entry::lookup_var)(var); }

// The current value of a token.
inline double read_token(TokenId id) {
    // The record starts zeroed, so the result is 0.0 if the host leaves value untouched.
    ModuleVar var{};
    var.id = id;
    lookup_var(&var);
    return var.value;
}

inline std::int32_t trigger_key_event(EventId event, std::int32_t value) {
    return host_entry<TriggerKeyEventFn>(entry::trigger_key_event)(event, value);
}

// Sends an event whose value comes from a double: truncated toward zero, saturated.
inline std::int32_t trigger_key_event_value(EventId event, double value) {
    // For example, 1013.7 is sent as 1013, -0.5 as 0 and NaN as 0.
    return trigger_key_event(event, to_int32(value));
}

inline std::int32_t panel_window_toggle(std::uint32_t ident) {
    return host_entry<PanelWindowToggleFn>(entry::panel_window_toggle)(ident);
}

// The routine types in GaugeHeader carry no element, so a module routine that forwards to this
// group has to supply its own root.
inline void element_list_query(ElementHeader* root) {
    host_entry<ElementListFn>(entry::element_list_query)(root);
}
inline void element_list_install(ElementHeader* root, std::uintptr_t parameter) {
    host_entry<ElementListWithParameterFn>(entry::element_list_install)(root, parameter);
}
inline void element_list_initialize(ElementHeader* root) {
    host_entry<ElementListFn>(entry::element_list_initialize)(root);
}
inline void element_list_update(ElementHeader* root) {
    host_entry<ElementListFn>(entry::element_list_update)(root);
}
inline void element_list_generate(ElementHeader* root, std::uintptr_t parameter) {
    host_entry<ElementListWithParameterFn>(entry::element_list_generate)(root, parameter);
}
inline void element_list_plot(ElementHeader* root) {
    host_entry<ElementListFn>(entry::element_list_plot)(root);
}
inline void element_list_kill(ElementHeader* root) {
    host_entry<ElementListFn>(entry::element_list_kill)(root);
}
inline void mouse_list_install(MouseRect* rects, GaugeHeader* gauge, const Size* size) {
    host_entry<MouseListInstallFn>(entry::mouse_list_install)(rects, gauge, size);
}
inline void mouse_list_register(MouseRect* rects, GaugeHeader* gauge) {
    host_entry<MouseListFn>(entry::mouse_list_register)(rects, gauge);
}
inline void mouse_list_unregister(MouseRect* rects, GaugeHeader* gauge) {
    host_entry<MouseListFn>(entry::mouse_list_unregister)(rects, gauge);
}
inline void register_var_by_name(void* address, std::uint32_t type, const char* name) {
    host_entry<RegisterVarByNameFn>(entry::register_var_by_name)(address, type, name);
}
// var->pointer can still be null after this call while the name is unresolved, so test it before
// reading through it.
inline void initialize_var_by_name(ModuleVar* var, const char* name) {
    host_entry<InitializeVarByNameFn>(entry::initialize_var_by_name)(var, name);
}
inline void unregister_var_by_name(const char* name) {
    host_entry<UnregisterVarByNameFn>(entry::unregister_var_by_name)(name);
}
inline double read_aircraft_variable(std::uint32_t variable, std::uint32_t unit, std::uint32_t index) {
    return host_entry<ReadAircraftVariableFn>(entry::read_aircraft_variable)(variable, unit, index);
}
// The result is untyped. For traffic_interface_name it is a TrafficProvider, whose query_interface
// leads on to the TrafficInterface.
inline void* get_host_interface(const char* name) {
    return host_entry<GetHostInterfaceFn>(entry::get_host_interface)(name);
}

// Formats into a buffer of `capacity` bytes (terminator included), never past it.
inline int format_text(char* buffer, std::size_t capacity, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// The result is the length the full text needs, not what was stored. With a capacity of 8, "ALT
// 12345" is stored as "ALT 123" and returns 9. It is negative on a formatting error.
inline int format_text(char* buffer, std::size_t capacity, const char* format, ...) {
    if (buffer == nullptr || capacity == 0) return 0;
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(buffer, capacity, format, args);
    va_end(args);
    return written;
}

// Formats into a string element's buffer, cut to the element's maximum length.
inline int format_element_text(StringElement* element, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
inline int format_element_text(StringElement* element, const char* format, ...) {
    // Until the host has provided the buffer, nothing is written and the result is 0.
    if (element == nullptr || element->text == nullptr) return 0;
    va_list args;
    va_start(args, format);
    // The buffer has one character more than max_length, for the terminator. With max_length 5,
    // "12345.6" is stored as "12345" and returns 7.
    const int written = std::vsnprintf(element->text, element->max_length + 1, format, args);
    va_end(args);
    return written;
}

// The cast relies on each record having its header as first member. The kind is not checked, so
// the caller must know that the header belongs to an Element.
template <typename Element>
inline Element* element_as(ElementHeader* header) {
    return reinterpret_cast<Element*>(header);
}

}  // namespace host

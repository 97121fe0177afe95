/*
 * Keeps token values and named addresses in ordered maps. Each write moves the current value into
 * the previous one, and lookup hands a module both values and the text while marking the token as
 * read, which was_read reports later. The reading methods never create an entry, so is_set is true
 * only for tokens that were written.
 */
#include "panelhost/core/variables.h"

namespace panelhost {

double Variables::get(host::TokenId id) const {
    auto found = tokens_.find(id);
    return found == tokens_.end() ? 0.0 : found->second.value;
}

const char* Variables::text(host::TokenId id) const {
    auto found = tokens_.find(id);
    if (found == tokens_.end() || !found->second.text) return nullptr;
    return found->second.text->c_str();
}

void Variables::set(host::TokenId id, double value) {
    Token& token = tokens_[id];
    token.previous = token.value;
    token.value = value;
    token.text.reset();
}

void Variables::set_text(host::TokenId id, const std::string& text) {
    Token& token = tokens_[id];
    // A text counts as the number 0, so get returns 0.0 until a number is set again.
    token.previous = token.value;
    token.value = 0.0;
    token.text = text;
}

void Variables::lookup(host::ModuleVar& var) {
    // Marked before the search, so a token that was never set still counts as read.
    if (var.id < read_.size()) read_[var.id] = true;
    auto found = tokens_.find(var.id);
    if (found == tokens_.end()) {
        var.value = 0.0;
        var.previous = 0.0;
        var.text = nullptr;
        return;
    }
    var.previous = found->second.previous;
    var.value = found->second.value;
    var.text = found->second.text ? found->second.text->c_str() : nullptr;
}

void Variables::register_named(const std::string& name, void* address, std::uint32_t type) {
    auto found = named_.find(name);
    const int registrations = found == named_.end() ? 1 : found->second.registrations + 1;
    named_[name] = Named{address, type, registrations};
}

void Variables::unregister_named(const std::string& name) {
    auto found = named_.find(name);
    if (found == named_.end()) return;
    // A name registered twice survives the first call (2 to 1) and is erased by the second (1 to
    // 0).
    if (--found->second.registrations <= 0) named_.erase(found);
}

std::optional<Variables::Named> Variables::find_named(const std::string& name) const {
    auto found = named_.find(name);
    if (found == named_.end()) return std::nullopt;
    return found->second;
}

}  // namespace panelhost

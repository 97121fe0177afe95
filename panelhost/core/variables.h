// Token variables (numbers or texts) and named variables of the panel host.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/gauge.h"

namespace panelhost {

// Token ids the host itself keeps.
inline constexpr host::TokenId tick_count_token = 1;       // ticks, wrapping at 16 bits
inline constexpr host::TokenId elapsed_seconds_token = 604; // simulated seconds
inline constexpr double ticks_per_second = 18.0;
inline constexpr host::TokenId highest_token = 4095;

class Variables {
public:
    // A token's value; 0 for a token never set.
    double get(host::TokenId id) const;
    // A token's text, or null when it holds a number.
    const char* text(host::TokenId id) const;
    bool is_set(host::TokenId id) const { return tokens_.count(id) != 0; }
    void set(host::TokenId id, double value);
    void set_text(host::TokenId id, const std::string& text);

    // Fills a module's record: value, previous value and text.
    void lookup(host::ModuleVar& var);
    // Whether a gauge has looked the token up (element sources and reads).
    bool was_read(host::TokenId id) const { return id < read_.size() && read_[id]; }

    // Named variables: a registry of (name, address, type).
    // A name registered again (a second placement of the gauge that owns it)
    // stays until it has been unregistered as often.
    struct Named {
        void* address = nullptr;
        std::uint32_t type = 0;
        int registrations = 1;
    };
    void register_named(const std::string& name, void* address, std::uint32_t type);
    void unregister_named(const std::string& name);
    std::optional<Named> find_named(const std::string& name) const;
    const std::map<std::string, Named>& named() const { return named_; }

    // Every token that has been set, for dumps.
    struct Token {
        double value = 0.0;
        double previous = 0.0;
        std::optional<std::string> text;
    };
    const std::map<host::TokenId, Token>& tokens() const { return tokens_; }

private:
    std::map<host::TokenId, Token> tokens_;
    std::vector<bool> read_ = std::vector<bool>(highest_token + 1, false);
    std::map<std::string, Named> named_;
};

}  // namespace panelhost

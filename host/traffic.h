// The simulator's traffic interface as a module reaches it: get_host_interface
// ("ITrafficInfo") gives the provider, whose query_interface gives the traffic
// interface. Both are objects whose operations sit at fixed slots of their
// table of virtual methods; the slots a module never calls are declared only
// to keep the others in place (slots are numbered from 0).
//
// Neither object is ever deleted through these declarations: the host owns them.
#pragma once

#include <cstdint>

namespace host {

inline constexpr const char* traffic_interface_name = "ITrafficInfo";

class TrafficProvider {
public:
    virtual void unused_slot_0() = 0;
    virtual void unused_slot_1() = 0;
    // Slot 2: the interface of this name, or null.
    virtual void* query_interface(const char* name) = 0;

protected:
    ~TrafficProvider() = default;
};

class TrafficInterface {
public:
    virtual void unused_slot_0() = 0;
    virtual void unused_slot_1() = 0;
    virtual void unused_slot_2() = 0;
    virtual void unused_slot_3() = 0;
    virtual void unused_slot_4() = 0;
    virtual void unused_slot_5() = 0;
    virtual void unused_slot_6() = 0;
    virtual void unused_slot_7() = 0;
    // Slot 8: the id of a simulation variable by name ("PLANE LATITUDE").
    virtual std::uint32_t variable_id(const char* name) = 0;
    // Slot 9: the id of a unit by name ("FEET").
    virtual std::uint32_t unit_id(const char* name) = 0;
    // Slot 10: fills ids with up to max_count aircraft within radius_metres of
    // the user's aircraft; returns how many it wrote.
    virtual std::uint32_t aircraft_within(double radius_metres, std::uint32_t max_count,
                                          std::uint32_t* ids) = 0;
    virtual void unused_slot_11() = 0;
    // Slot 12: one variable of an aircraft in a unit, into *value (one is 1).
    virtual std::int32_t read_number(std::uint32_t object, std::uint32_t variable, std::uint32_t unit,
                                     double* value, std::int32_t one) = 0;
    // Slot 13: a text variable of an aircraft, up to length characters (zero is 0).
    virtual std::int32_t read_text(std::uint32_t object, std::uint32_t variable, char* buffer,
                                   std::int32_t length, std::int32_t zero) = 0;
    virtual void unused_slot_14() = 0;
    // Slot 15: 0 for mode-0 reading, anything else for mode 1.
    virtual std::int32_t reading_mode() = 0;
    // Slot 16: a zero-terminated text naming the aircraft (may be null).
    virtual const char* aircraft_label(std::uint32_t object) = 0;

protected:
    ~TrafficInterface() = default;
};

}  // namespace host

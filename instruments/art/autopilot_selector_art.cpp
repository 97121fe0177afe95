// Autopilot and flight-director selector: the panel with every push-button
// unlit, and each button's lit face.
#include <cstdint>
#include <string>
#include <vector>

#include "instruments/art/recipe_groups.h"

namespace art {
namespace {

struct Button {
    std::uint32_t lit_image;  // 0: a place on the panel without a lit face
    double x, y, w, h;
    std::vector<std::string> label;
    Colour colour;
};

// lit_face keeps references to these entries, so the table must outlive every recipe made from it,
// as its static storage ensures.
const Button buttons[] = {
    {5150, 157, 16, 30, 22, {"ROLL", "CPL"}, colours::amber},
    {5140, 125, 16, 30, 22, {"PITCH", "CPL"}, colours::amber},
    {5120, 156, 91, 32, 32, {"Y/D", "ENG"}, colours::green},
    {5110, 124, 91, 32, 32, {"A/P", "ENG"}, colours::green},
    {5100, 39, 12, 30, 22, {"GO", "ARND"}, colours::amber},
    {5090, 15, 67, 22, 22, {"V/L"}, colours::amber},
    {5080, 43, 94, 22, 22, {"SBY"}, colours::amber},
    {5070, 15, 94, 22, 22, {"REV"}, colours::amber},
    {5060, 71, 40, 22, 22, {"IAS"}, colours::amber},
    {5050, 15, 40, 22, 22, {"HDG"}, colours::amber},
    {5040, 71, 94, 22, 22, {"GS", "EXT"}, colours::amber},
    {5030, 71, 67, 22, 22, {"GS"}, colours::amber},
    {5020, 43, 67, 22, 22, {"APP", "ARM"}, colours::amber},
    {5010, 43, 40, 22, 22, {"ALT"}, colours::amber},
    // Places of the panel without a function.
    {5130, 125, 53, 30, 22, {"SOFT", "RIDE"}, colours::amber},
    {0, 157, 53, 30, 22, {"ELEV", "TRIM"}, colours::amber},
};

// Width is tested first, so the 32-pixel Y/D ENG gets 8 although it has two lines. Among the
// narrower ones, ROLL CPL gets 6.5 and HDG 7.
double label_size(const Button& button) {
    if (button.w >= 32) return 8;
    return button.label.size() > 1 ? 6.5 : 7;
}

// Both the unlit panel and the lit images go through here, so a lit face matches the button
// beneath it in size and lettering.
void button_face(cairo_t* cr, const Button& button, double x, double y, bool lit) {
    lamp(cr, x, y, button.w, button.h, button.colour, lit, button.label, label_size(button));
}

void selector_panel(Canvas& c) {
    cairo_t* cr = c.cr();
    panel_plate(cr, 0, 0, c.width(), c.height(), 6);
    for (double x : {7.0, c.width() - 7.0})
        for (double y : {7.0, c.height() - 7.0}) screw(cr, x, y, 3);
    text(cr, "AUTOPILOT", 156, 7, 6.5, colours::white);
    text(cr, "FLIGHT DIRECTOR", 54, 127, 6, colours::white);
    // The mode buttons sit in a recessed well.
    rounded_rectangle(cr, 11, 36, 86, 84, 3);
    set_colour(cr, {0.10, 0.10, 0.11, 1});
    cairo_fill(cr);
    // The buttons come after the well, which would otherwise cover them. The well spans 11 to 97
    // by 36 to 120, four pixels beyond the mode buttons on each side.
    for (const Button& button : buttons) button_face(cr, button, button.x, button.y, false);
}

// The argument must be an element of buttons, not a temporary or a local copy, because the Draw
// holds a reference to it and runs later.
Draw lit_face(const Button& button) {
    return [&button](Canvas& c) { button_face(c.cr(), button, 0, 0, true); };
}

}  // namespace

RecipeGroup autopilot_selector_art() {
    RecipeGroup group{"autopilot selector", {
        // id    width height kind     recipe
        {5000, 202, 135, "panel", selector_panel},
    }};
    // Iterating by reference matters: a copy made per turn would be gone when its lit face is
    // drawn.
    for (const Button& button : buttons) {
        // ELEV TRIM has id 0, so it appears on the panel but gets no recipe.
        if (button.lit_image == 0) continue;
        // Sizes in the table are whole numbers, so the casts lose nothing; a fractional one would
        // be cut off.
        group.recipes.push_back({button.lit_image, static_cast<int>(button.w), static_cast<int>(button.h),
                                 "button", lit_face(button)});
    }
    return group;
}

}  // namespace art
